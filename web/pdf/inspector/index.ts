// The PDF inspector screen and the commands that reach it. Importing this
// module wires Export PDF…, Print… and the inspector command.
import { installInspectorCommands } from "./commands";

installInspectorCommands();

export { PdfInspector } from "./PdfInspector";
export { openInspector, requestPrint } from "./commands";
