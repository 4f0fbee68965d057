// Takes off a page everything the paged-media library appended after a
// given node, to be put back as it was or dropped: the page then holds what
// it held just after that node was appended. The library appends each node
// as the last one on the page, inside the copy of its parent, so what came
// later is everything after the node in document order, and inside it too
// when it came empty (an opened container).

/** Content taken off a page. */
export interface CutContent {
  /** Puts the content back where it was. */
  putBack(): void;
  /** Leaves it off; the library's index of the page's elements forgets it. */
  drop(): void;
}

// The library keeps the copies on a page by reference, on the page's wrapper.
type RefIndex = Record<string, Element>;

function refIndexOf(wrapper: Element): RefIndex | undefined {
  return (wrapper as Element & { indexOfRefs?: RefIndex }).indexOfRefs;
}

/** Takes off `wrapper` what came after `node`; null when nothing did. */
export function pageContentCut(wrapper: Element, node: Node, cameEmpty: boolean): CutContent | null {
  const range = wrapper.ownerDocument.createRange();
  if (cameEmpty) range.setStart(node, 0);
  else range.setStartAfter(node);
  range.setEnd(wrapper, wrapper.childNodes.length);
  if (range.collapsed) return null;
  // The elements holding the cut's start, outermost first: their later children are cut, they stay.
  const holders: Node[] = [];
  for (let at: Node | null = range.startContainer; at && at !== wrapper; at = at.parentNode) holders.unshift(at);
  const cut = range.extractContents();
  // The library finds an element's copy through its index first; copies taken off must not be found there.
  const index = refIndexOf(wrapper);
  const forgotten: [string, Element][] = [];
  if (index) {
    for (const el of cut.querySelectorAll("[data-ref]")) {
      const ref = el.getAttribute("data-ref")!;
      if (index[ref] === el) {
        forgotten.push([ref, el]);
        delete index[ref];
      }
    }
  }
  return {
    putBack() {
      // The cut holds a bare copy of each holder with its later children, the next holder's copy first.
      const restore = (target: Node, copy: Node, depth: number): void => {
        if (depth < holders.length) {
          const inner = copy.firstChild!;
          restore(holders[depth], inner, depth + 1);
          inner.remove();
        }
        while (copy.firstChild) target.appendChild(copy.firstChild);
      };
      restore(wrapper, cut, 0);
      if (index) for (const [ref, el] of forgotten) index[ref] = el;
    },
    drop() {},
  };
}
