// A stylesheet cut into pieces of whole top-level rules, so the paginator
// reads and walks each piece in a task of its own: read in one go, the
// document's stylesheet took one task of a tenth to a third of a second.

/**
 * `css` cut after top-level rules into pieces of at least `size`
 * characters (the last may be shorter); joined, the pieces are `css`. Cuts
 * fall outside comments, strings and blocks only, so each piece is a
 * stylesheet of whole rules.
 */
export function cssPieces(css: string, size: number): string[] {
  const pieces: string[] = [];
  let from = 0;
  let depth = 0;
  for (let i = 0; i < css.length; i++) {
    const c = css[i];
    if (c === "/" && css[i + 1] === "*") {
      const end = css.indexOf("*/", i + 2);
      i = end < 0 ? css.length : end + 1;
    } else if (c === '"' || c === "'") {
      for (i++; i < css.length && css[i] !== c && css[i] !== "\n"; i++) if (css[i] === "\\") i++;
    } else if (c === "\\") {
      i++;
    } else if (c === "{") {
      depth++;
    } else if (c === "}") {
      depth = Math.max(0, depth - 1);
      if (depth === 0 && i + 1 - from >= size) {
        pieces.push(css.slice(from, i + 1));
        from = i + 1;
      }
    }
  }
  if (from < css.length || pieces.length === 0) pieces.push(css.slice(from));
  return pieces;
}
