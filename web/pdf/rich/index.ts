// Rich copies and the file exports, wired to the menu's copy and export commands on import.
import { provideCommandTargets } from "@/core/commands";
import { exportDocx, exportHtml } from "../export/exports";
import { copyMarkdown, copyRich } from "./clipboard";

provideCommandTargets({ copyRich, copyMarkdown, exportHtml, exportDocx });

export { copyRich, copyMarkdown, copyBlockAt, setRichClipboard, writeRichClipboard, richClipboardData } from "./clipboard";
export { renderExportHtml, currentExportHtml, mountOffscreen, offscreenHtml } from "./offscreen";
export { cleanForOffice, inlineTags, keptAttributes, monoFontStack } from "./clean";
export { exportHtml, exportDocx, exportBodyHtml } from "../export/exports";
