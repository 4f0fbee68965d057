// Elements marked with the drag attribute move the window. Where the window
// has no title bar of its own (an overlay title bar over the page), the pages
// draw their own 28 px strip to move it by.
import { hostIpc } from "./host-ipc";
import { SHELL_COMMANDS } from "./shell-services";

/** The attribute that makes an element drag the window in the desktop program. */
export const DRAG_ATTRIBUTE = "data-drag-region";
export const dragRegionProps = { [DRAG_ATTRIBUTE]: "" } as const;

/**
 * Whether the pages draw their strip for moving the window: only on the Mac,
 * whose windows lay their title bar over the page. A host that does not say
 * which system it runs on has windows with title bars of their own.
 */
export function drawsDragStrip(): boolean {
  return hostIpc()?.platform === "darwin";
}

const INTERACTIVE = "button, a, input, select, textarea, [role='button'], [contenteditable='true']";

/** True when a primary press on `target` should start moving the window. */
export function startsWindowDrag(target: Element | null, button: number): boolean {
  if (button !== 0 || !target) return false;
  const region = target.closest(`[${DRAG_ATTRIBUTE}]`);
  if (!region) return false;
  const control = target.closest(INTERACTIVE);
  // A control inside a drag region keeps its own press.
  return !control || !region.contains(control) || control === region;
}

/** Installs the press handler for the whole page; answers the function that removes it. */
export function installWindowDrag(target?: Document): () => void {
  const doc = target ?? (typeof document === "undefined" ? null : document);
  if (!doc) return () => undefined;
  const onDown = (e: MouseEvent) => {
    const target = e.target instanceof Element ? e.target : null;
    if (!startsWindowDrag(target, e.button) || e.detail > 1) return;
    const ipc = hostIpc();
    if (!ipc) return;
    e.preventDefault();
    void ipc.invoke(SHELL_COMMANDS.windowStartDragging).catch(() => undefined);
  };
  doc.addEventListener("mousedown", onDown);
  return () => doc.removeEventListener("mousedown", onDown);
}
