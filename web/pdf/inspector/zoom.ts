// The inspector's zoom: fit to the stage's width unless the user chose one.

export const ZOOM_MIN = 0.3;
export const ZOOM_MAX = 2;
export const FIT_ZOOM_MAX = 1.25;
export const ZOOM_STEP = 0.1;
/** Room left beside the page when it is fitted to the stage. */
export const FIT_GUTTER_PX = 48;

export function fitZoomFor(stageInnerWidth: number, pageWidthPx: number): number {
  if (!(pageWidthPx > 0)) return 1;
  const fit = (stageInnerWidth - FIT_GUTTER_PX) / pageWidthPx;
  return Math.min(FIT_ZOOM_MAX, Math.max(ZOOM_MIN, fit));
}

export function zoomIn(shown: number): number {
  return Math.min(ZOOM_MAX, shown + ZOOM_STEP);
}

export function zoomOut(shown: number): number {
  return Math.max(ZOOM_MIN, shown - ZOOM_STEP);
}

export function zoomLabel(shown: number): string {
  return `${Math.round(shown * 100)}%`;
}

/** Pages' worth of room the page list keeps while a layout starts. */
export const FIRST_ROOM_PAGES = 8;

/**
 * The room, in pages, the page list keeps ahead of a layout with `done`
 * pages finished and `room` kept so far: it doubles once the pages come
 * near its end. In WebKit every change of the list's height paints all of
 * the stage again; with the room kept the height changes a few times per
 * layout instead of twice per page.
 */
export function roomFor(done: number, room: number): number {
  return done + 3 > room ? 2 * (done + 3) : room;
}
