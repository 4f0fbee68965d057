// Elements marked with the drag attribute move the window: the pages draw
// their own 28 px strip under the window's overlay title bar.
import { hostIpc } from "./host-ipc";
import { SHELL_COMMANDS } from "./shell-services";

/** The attribute that makes an element drag the window in the desktop program. */
export const DRAG_ATTRIBUTE = "data-drag-region";
export const dragRegionProps = { [DRAG_ATTRIBUTE]: "" } as const;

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
