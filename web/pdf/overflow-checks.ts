// How often the paged-media library looks for a page's end. Once a page
// holds as much text as the first page did, the library checks for
// overflow (a forced layout and a walk of the page's geometry) after every
// node it appends: every element and text node, every table row and cell.
// WebKit lays the page's column container out anew for each check, every
// block on the page (about 2 ms on a page with tables), so a page took
// dozens of them. Two kinds of check are left out, neither of which can
// find an end the next check would not find in the same place:
// - after a container was opened and before its content came: content only
//   adds below the container's start, and an opened container that already
//   crossed the page's end is still the first thing past it at the next check;
// - while the content ends well above the page's bottom, until another
//   stretch of text has come.
// Near the bottom every check with content is made, as the library makes it.

/** Characters appended between two checks while the content is far from the page's bottom. */
export const CHECK_STRETCH = 200;

/** The distance from the page's bottom, in CSS pixels, within which every node with content is checked. */
export const NEAR_BOTTOM_PX = 300;

/** Set on the root element, checks after every node as the library does (the reference for tests). */
export const EVERY_NODE_ATTR = "data-paged-checks-every-node";

/** What the library's page layout exposes to its hooks, as used here. */
export interface PageLayoutMethod {
  maxChars: number;
  bounds: DOMRect;
  findBreakToken: (rendered: Element, ...rest: unknown[]) => unknown;
}

// Per page layout: whether the node just appended opened a container whose content follows.
const opened = new WeakMap<PageLayoutMethod, boolean>();

/** Notes a node the library appended to a page (`clone` its copy of `source`). */
export function noteAppended(layout: PageLayoutMethod, clone: Node, source: Node): void {
  opened.set(layout, source.hasChildNodes() && !clone.hasChildNodes());
}

/**
 * Spaces out the overflow checks of one page's layout (called as the layout
 * starts, with the element the page's content goes into). The library
 * compares its character count against `maxChars` after each node; read
 * here, it says whether this node's check is made.
 */
export function spaceOutChecks(layout: PageLayoutMethod, wrapper: Element): void {
  if (wrapper.ownerDocument.documentElement.hasAttribute(EVERY_NODE_ATTR)) return;
  const firstCheckAt = layout.maxChars;
  // The page's text length at the last check that found no end, and whether that check found the content near the bottom.
  let checkedAt: number | null = null;
  let near = false;
  Object.defineProperty(layout, "maxChars", {
    configurable: true,
    get(): number {
      if (opened.get(layout)) return Number.POSITIVE_INFINITY;
      // Before the first check and near the bottom, the library's own rule decides.
      if (checkedAt === null || near) return firstCheckAt;
      return (wrapper.textContent ?? "").length >= checkedAt + CHECK_STRETCH ? 0 : Number.POSITIVE_INFINITY;
    },
  });
  const find = layout.findBreakToken;
  layout.findBreakToken = function (this: PageLayoutMethod, rendered: Element, ...rest: unknown[]): unknown {
    const token = find.call(this, rendered, ...rest);
    if (token || rendered !== wrapper) return token;
    // The layout is fresh from the check: reading the content's end costs nothing more.
    checkedAt = (wrapper.textContent ?? "").length;
    near = layout.bounds.bottom - wrapper.getBoundingClientRect().bottom < NEAR_BOTTOM_PX;
    return token;
  };
}
