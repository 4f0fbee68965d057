// How the menu reaches the inspector: Export PDF… and the inspector's own
// command open it; Print… opens it and prints once the pages are laid out.
import { commitActiveEdit } from "@/core/actions";
import { provideCommandTargets, registerCommandHandler } from "@/core/commands";
import { docActions, getDocState } from "@/core/store";

/** Opens the inspector over the shown document; answers false on the library screen. */
export function openInspector(): boolean {
  commitActiveEdit();
  if (getDocState().screen !== "doc") return false;
  docActions.inspector(true);
  return true;
}

// A print asked for before the pages were ready waits here for the inspector.
let printWanted = false;
const listeners = new Set<() => void>();

export function subscribePrintRequest(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function printRequested(): boolean {
  return printWanted;
}

/** Takes the waiting print request, if any. */
export function takePrintRequest(): boolean {
  const wanted = printWanted;
  printWanted = false;
  return wanted;
}

export function requestPrint(): boolean {
  if (!openInspector()) return false;
  printWanted = true;
  for (const listener of listeners) listener();
  return true;
}

let installed = false;

/** Wires the commands once per page. */
export function installInspectorCommands(): void {
  if (installed) return;
  installed = true;
  provideCommandTargets({ openInspector });
  registerCommandHandler("print", () => requestPrint());
}
