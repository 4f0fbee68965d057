// Moves the canvas to a source line from a panel.
import { commitActiveEdit } from "@/core/actions";
import { docActions } from "@/core/store";

export function jumpToLine(line: number): void {
  commitActiveEdit();
  docActions.focus(line);
  docActions.chapters(false);
}
