// The paged-media library copies an inline element (a highlighted token's
// span) whole and then goes on from the next node it deems significant,
// passing over text that is only white space. Where a code block runs on
// to a later page its tokens come one by one, so the spaces and line
// breaks between them were lost there. Inside a `pre` every character is
// text: the white space the library passed over is copied after the token.

import { noteTextSources } from "./break-source";

function isBlank(node: Node): boolean {
  return node.nodeType === Node.COMMENT_NODE || (node.nodeType === Node.TEXT_NODE && !/[^\t\n\r ]/.test(node.textContent ?? ""));
}

/**
 * After the library placed `clone`, a whole copy of `source`, puts copies
 * of the white-space text that follows `source` inside a `pre` after it.
 * Returns the last node placed: the copy itself when nothing was added.
 */
export function keepPreWhiteSpace(clone: Node, source: Node): Node {
  // Only a whole copy is followed by a skip; an empty element may have been copied bare and walked into.
  if (source.nodeType !== Node.ELEMENT_NODE || !source.hasChildNodes()) return clone;
  if (clone.childNodes.length !== source.childNodes.length) return clone;
  const parent = clone.parentNode;
  if (!parent || clone.nextSibling || !source.parentElement?.closest("pre")) return clone;
  let last = clone;
  for (let sib = source.nextSibling; sib && isBlank(sib); sib = sib.nextSibling) {
    if (sib.nodeType !== Node.TEXT_NODE) continue;
    last = parent.appendChild(sib.cloneNode(false));
    noteTextSources(last, sib);
  }
  return last;
}
