// Random edits of a text for property tests: lines removed and inserted at a
// place, or one character typed into a line.
import fc from "fast-check";

export interface Edit {
  at: number;
  remove: number;
  insert: string[];
  typed?: string;
}

export function randomEdit(line: fc.Arbitrary<string>, typed: readonly string[]): fc.Arbitrary<Edit> {
  return fc.record({
    at: fc.nat(),
    remove: fc.nat({ max: 5 }),
    insert: fc.array(line, { maxLength: 5 }),
    typed: fc.option(fc.constantFrom(...typed), { nil: undefined }),
  });
}

/** `text` after the edit; positions wrap around the text's length. */
export function applyEdit(text: string, e: Edit): string {
  const lines = text.split("\n");
  const at = e.at % (lines.length + 1);
  if (e.typed !== undefined && at < lines.length) {
    const l = lines[at];
    const col = e.remove % (l.length + 1);
    lines[at] = l.slice(0, col) + e.typed + l.slice(col);
  } else {
    lines.splice(at, e.remove, ...e.insert);
  }
  return lines.join("\n");
}
