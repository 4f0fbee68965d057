// Where a page's end falls in a text node, the paged-media library finds the
// content's node to go on from by its text: the first text node of the same
// parent that contains the text placed on the page. Code repeats its text
// nodes over and over (the line break and indentation between two lines, a
// comma and a space), so a page that ended in one went on from an earlier
// one: the next pages repeated lines already laid out and the rest of the
// document never came. Here every text node placed on a page remembers the
// content's node it was copied from and where in it its text begins, and a
// page's end found in a text node is taken in that node.

interface TextSource {
  node: Text;
  /** Offset in `node` where the placed copy's text begins. */
  start: number;
}

/** The library's break token, as used here: where the next page goes on from. */
export interface BreakTokenLike {
  node: Node;
  offset: number;
}

export type BreakTokenClass = new (node: Node, offset: number) => BreakTokenLike;

type CreateBreakToken = (overflow: Range, rendered: Element, source: Element) => BreakTokenLike | undefined;

/** What the library's page layout exposes to its hooks, as used here. */
export interface BreakTokenMethods {
  createBreakToken: CreateBreakToken;
}

const sources = new WeakMap<Text, TextSource>();

function isText(node: Node | null | undefined): node is Text {
  return !!node && node.nodeType === Node.TEXT_NODE;
}

/**
 * Notes the text nodes of `clone`, the copy of `source` the library placed
 * on a page: a text node alone (the rest of the content's text node when a
 * page begins inside it), or an element copied whole with its text.
 */
export function noteTextSources(clone: Node, source: Node): void {
  if (isText(clone)) {
    if (isText(source) && source.data.endsWith(clone.data)) sources.set(clone, { node: source, start: source.data.length - clone.data.length });
    return;
  }
  if (clone.nodeType !== Node.ELEMENT_NODE || !clone.hasChildNodes()) return;
  const copies = clone.ownerDocument!.createTreeWalker(clone, NodeFilter.SHOW_TEXT);
  const originals = source.ownerDocument!.createTreeWalker(source, NodeFilter.SHOW_TEXT);
  for (let copy = copies.nextNode(), original = originals.nextNode(); copy && original; copy = copies.nextNode(), original = originals.nextNode()) {
    // A hook that changed the copy ends the pairing there.
    if ((copy as Text).data !== (original as Text).data) return;
    sources.set(copy as Text, { node: original as Text, start: 0 });
  }
}

/** The content's node and offset where `overflow`, a range on a page, begins; null when it does not begin at a noted text node. */
export function sourceOfBreak(overflow: Range): { node: Text; offset: number; before: boolean } | null {
  const container = overflow.startContainer;
  if (isText(container)) {
    const from = sources.get(container);
    return from ? { node: from.node, offset: from.start + overflow.startOffset, before: false } : null;
  }
  const child = container.childNodes[overflow.startOffset];
  if (!isText(child)) return null;
  const from = sources.get(child);
  return from ? { node: from.node, offset: from.start, before: true } : null;
}

/**
 * Makes a page's layout take a page's end found in a text node in the
 * content's own node. A break before a whole text node that begins its
 * parent is made before the parent, as the library makes it.
 */
export function keepBreakSources(layout: BreakTokenMethods, Token: BreakTokenClass): void {
  const create = layout.createBreakToken;
  layout.createBreakToken = function (this: BreakTokenMethods, overflow, rendered, source): BreakTokenLike | undefined {
    const token = create.call(this, overflow, rendered, source);
    const at = sourceOfBreak(overflow);
    if (!at || !source.contains(at.node)) return token;
    const parent = at.node.parentNode;
    const whole = at.before && at.offset === 0 && parent && parent.firstChild === at.node && parent !== source;
    const node = whole ? parent : at.node;
    const offset = whole ? 0 : at.offset;
    if (!token) return new Token(node, offset);
    token.node = node;
    token.offset = offset;
    return token;
  };
}
