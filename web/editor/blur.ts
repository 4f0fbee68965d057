// Focus handling shared by every block editor's wrapper element.
import { contextMenuState } from "@/ui/context-menu";

type MenuProbe = () => boolean;

let menuProbe: MenuProbe = () => contextMenuState.get() !== null;

/** Replaces how an open context menu is detected (tests). */
export function setContextMenuProbe(probe: MenuProbe): void {
  menuProbe = probe;
}

export function contextMenuOpen(): boolean {
  try {
    return menuProbe();
  } catch {
    return false;
  }
}

/**
 * The wrapper's focus-loss handler. The decision waits a tick so the newly
 * focused element is known; leaving for another application, a menu, the
 * format bar or any other open editor part does not commit.
 */
export function doneOnBlur(done: () => void): () => void {
  return () => {
    setTimeout(() => {
      if (typeof document === "undefined") return;
      if (!document.hasFocus()) return;
      const active = document.activeElement;
      if (active && active.closest(".tq-edit")) return;
      if (contextMenuOpen()) return;
      done();
    }, 0);
  };
}

/**
 * The wrapper's pointer-press handler: presses on the frame (padding,
 * preview, chrome) keep the focus and selection in the editor.
 */
export function keepEditorFocus(event: { target: EventTarget | null; preventDefault(): void }): void {
  const target = event.target;
  if (!(target instanceof Element)) return;
  if (target.closest("input, textarea, .cm-content")) return;
  event.preventDefault();
}
