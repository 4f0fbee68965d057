// How often the paged-media library looks for a page's end. Once a page
// holds as much text as the first page did, the library checks for
// overflow (a forced layout and a walk of the page's geometry) after every
// node it appends: every element and text node, every table row and cell.
// WebKit lays the page's column container out anew for each check, every
// block on the page (about 2 ms on a page with tables), so a page took
// dozens of them.
// Here the library's checks are made once per batch of appended nodes. A
// check that finds the page's end takes the batch's nodes off and puts them
// back to find, by halving, the first node after which the library's own
// check would have found an end; the nodes after it go, and the end is
// taken there. The library's check looks only at what is on the page, so it
// sees the page exactly as it would have after that node; later nodes may
// change earlier ones (a table's columns take the widths of its rows). The
// halving counts on content that has passed the page's end staying past it
// as more comes.
import { pageContentCut } from "./page-cut";

/** Nodes appended between two checks. */
export const CHECK_BATCH = 16;

/** Set on the root element, checks after every node as the library does (the reference for tests). */
export const EVERY_NODE_ATTR = "data-paged-checks-every-node";

type FindBreakToken = (rendered: Element, source: Element, bounds: DOMRect, prevBreakToken: unknown, extract?: boolean) => unknown;

/** What the library's page layout exposes to its hooks, as used here. */
export interface PageLayoutMethod {
  maxChars: number;
  findBreakToken: FindBreakToken;
}

interface PageChecks {
  /** The characters the library has counted on the page, as it counts them. */
  length: number;
  /** From this count on, the library checks after every node. */
  firstCheckAt: number;
  /** The nodes appended since the last check after which the library would have checked, each with whether it came empty. */
  unchecked: { node: Node; empty: boolean }[];
}

const pages = new WeakMap<PageLayoutMethod, PageChecks>();

/**
 * Notes a node the library appended to a page (its copy, as placed on the
 * page); `last` is the last node placed with it, when more came along.
 */
export function noteAppended(layout: PageLayoutMethod, node: Node, last: Node = node): void {
  const checks = pages.get(layout);
  if (!checks) return;
  checks.length += (node.textContent ?? "").length;
  if (checks.length >= checks.firstCheckAt) {
    if (last !== node) checks.unchecked.push({ node: last, empty: false });
    else checks.unchecked.push({ node, empty: node.nodeType === Node.ELEMENT_NODE && !node.hasChildNodes() });
  }
}

/**
 * Batches the overflow checks of one page's layout (called as the layout
 * starts, with the element the page's content goes into). The library
 * compares its character count against `maxChars` after each node; read
 * here, it says whether this node's check is made.
 */
export function batchChecks(layout: PageLayoutMethod, wrapper: Element): void {
  if (wrapper.ownerDocument.documentElement.hasAttribute(EVERY_NODE_ATTR)) return;
  const checks: PageChecks = { length: 0, firstCheckAt: layout.maxChars, unchecked: [] };
  pages.set(layout, checks);
  Object.defineProperty(layout, "maxChars", {
    configurable: true,
    get(): number {
      // Before the library's first check its own count decides.
      if (checks.unchecked.length === 0) return checks.firstCheckAt;
      return checks.unchecked.length >= CHECK_BATCH ? 0 : Number.POSITIVE_INFINITY;
    },
  });
  const find = layout.findBreakToken;
  layout.findBreakToken = function (this: PageLayoutMethod, rendered, source, bounds, prevBreakToken, extract = true): unknown {
    const unchecked = checks.unchecked;
    if (rendered !== wrapper || unchecked.length <= 1 || !unchecked.every(({ node }) => wrapper.contains(node))) {
      checks.unchecked = [];
      return find.call(this, rendered, source, bounds, prevBreakToken, extract);
    }
    const endsAt = (): boolean => !!find.call(this, rendered, source, bounds, prevBreakToken, false);
    if (!endsAt()) {
      checks.unchecked = [];
      return undefined;
    }
    // The library's check after the last node finds an end, and the one before the batch did not.
    let before = -1;
    let after = unchecked.length - 1;
    while (after - before > 1) {
      const mid = (before + after) >> 1;
      const cut = pageContentCut(wrapper, unchecked[mid].node, unchecked[mid].empty);
      const ends = endsAt();
      cut?.putBack();
      if (ends) after = mid;
      else before = mid;
    }
    if (after < unchecked.length - 1) pageContentCut(wrapper, unchecked[after].node, unchecked[after].empty)?.drop();
    checks.unchecked = [];
    return find.call(this, rendered, source, bounds, prevBreakToken, extract);
  };
}
