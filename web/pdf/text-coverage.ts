// Whether the text drawn on the pages covers a block's text: compared with
// white space left out (the pages break lines and drop spaces where the
// paginator cut) and without the hyphen the paginator adds where it cuts a
// word. The pages may hold more than the block (a table's header row
// repeated), never less.

/** The paginator's hyphen at a word cut across pages. */
const BREAK_HYPHEN = "\u2011";

/** Text as compared: no white space, no break hyphens. */
export function squeezeText(text: string): string {
  return text.replace(/\s+/g, "").replaceAll(BREAK_HYPHEN, "");
}

/**
 * The offset in `wanted` of the first character that `drawn` does not hold
 * in order (both squeezed), or -1 when every character is there.
 */
export function firstMissing(wanted: string, drawn: string): number {
  let at = 0;
  for (let i = 0; i < wanted.length; i++) {
    const found = drawn.indexOf(wanted[i], at);
    if (found < 0) return i;
    at = found + 1;
  }
  return -1;
}
