// The menu's copy and export commands, live from the start of the page. These
// stand-ins load the copies and exports on first use; once the document screen
// has loaded them, `@/pdf/rich` puts the direct functions in their place, so a
// copy runs within the key press or click that asked for it.
import { provideCommandTargets } from "@/core/commands";

const clipboard = () => import("./clipboard");
const exports = () => import("../export/exports");

provideCommandTargets({
  copyRich: () => clipboard().then((m) => m.copyRich()),
  copyMarkdown: () => clipboard().then((m) => m.copyMarkdown()),
  exportHtml: () => exports().then((m) => m.exportHtml()),
  exportDocx: () => exports().then((m) => m.exportDocx()),
});
