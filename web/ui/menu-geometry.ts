// Where an open context menu sits once its size is known: kept 8 px inside
// the viewport on both sides, and moved up when it would end too low.

export const MENU_MARGIN = 8;

export type MenuPlacementInput = {
  x: number;
  y: number;
  alignEnd: boolean;
  width: number;
  height: number;
  viewportWidth: number;
  viewportHeight: number;
};

export function placeMenu(p: MenuPlacementInput): { left: number; top: number } {
  const wanted = p.alignEnd ? p.x - p.width : p.x;
  const maxLeft = p.viewportWidth - p.width - MENU_MARGIN;
  const left = Math.max(MENU_MARGIN, Math.min(wanted, maxLeft));
  let top = p.y;
  if (top + p.height > p.viewportHeight - MENU_MARGIN) {
    top = Math.max(MENU_MARGIN, p.viewportHeight - p.height - MENU_MARGIN);
  }
  return { left, top };
}

/** Index of the next enabled entry in `direction`, wrapping around; -1 when none. */
export function stepEnabled(enabled: readonly boolean[], from: number, direction: 1 | -1): number {
  const n = enabled.length;
  for (let i = 1; i <= n; i++) {
    const j = (((from + direction * i) % n) + n) % n;
    if (enabled[j]) return j;
  }
  return -1;
}
