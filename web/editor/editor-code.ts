// The block editors' code (CodeMirror, the table grid, the figure editor) is
// not needed to show a document, only to edit it: it loads after the
// document's first paint, or at once when a block is opened before that.
import { lazyModule } from "@/core/lazy-module";

export const editorCode = lazyModule(() => import("./editors"));

/** Starts loading the editors; harmless when they are there or on their way. */
export function loadEditorCode(): void {
  void editorCode.load().catch(() => undefined);
}
