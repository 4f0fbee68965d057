// Where a hover card goes and which links get one. Geometry only, so it is
// tested without layout.

export const CARD_WIDTH = 320;
export const EDGE_GAP = 12;
/** Room a card needs below a link before it opens upwards instead. */
export const ROOM_BELOW = 260;
export const LINK_GAP = 6;
export const SHOW_DELAY_MS = 380;
export const HIDE_DELAY_MS = 180;

export interface Box {
  left: number;
  top: number;
  bottom: number;
}

export interface CardPlace {
  left: number;
  top?: number;
  bottom?: number;
}

/**
 * The card's fixed-position place: under the line of the link the pointer is
 * on (a wrapped link has one box per line), above it when the window has too
 * little room below, and never closer than 12 px to the window's sides.
 */
export function placeCard(
  lines: readonly Box[],
  whole: Box,
  pointerY: number,
  innerWidth: number,
  innerHeight: number,
): CardPlace {
  const line = lines.find((r) => pointerY >= r.top && pointerY <= r.bottom) ?? whole;
  const left = Math.max(EDGE_GAP, Math.min(line.left, innerWidth - CARD_WIDTH - EDGE_GAP));
  if (line.bottom + ROOM_BELOW > innerHeight) return { left, bottom: innerHeight - line.top + LINK_GAP };
  return { left, top: line.bottom + LINK_GAP };
}

const WEB_HREF = /^https?:\/\//i;

/**
 * The web link a pointer is over, when it sits in a rendered block: not in an
 * open editor, not an embed card, not a mailto or in-document link.
 */
export function hoverLinkAt(target: EventTarget | null): HTMLAnchorElement | null {
  if (!target || typeof (target as Element).closest !== "function") return null;
  const anchor = (target as Element).closest("a[href]");
  // Links inside drawn SVG are not document links.
  if (!anchor || anchor.localName !== "a" || anchor.namespaceURI !== "http://www.w3.org/1999/xhtml") return null;
  if (!WEB_HREF.test(anchor.getAttribute("href") ?? "")) return null;
  if (anchor.classList.contains("tq-embed")) return null;
  if (!anchor.closest(".tq-block") || anchor.closest(".tq-edit")) return null;
  return anchor as HTMLAnchorElement;
}
