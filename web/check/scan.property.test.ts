import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { splitTableRow } from "@/check/table-model";
import { dividerCells, findFootnoteRefs, findImages, isBlank, isDividerRow, LineIndex, tableRowCells, tableRowWidth } from "./scan";

// The readings the scans replace: a split into cells and a pattern per cell.
const dividerCell = /^\s*:?-+:?\s*$/;
function dividerByPattern(line: string): boolean {
  let s = line.trim();
  if (s.startsWith("|")) s = s.slice(1);
  if (s.endsWith("|")) s = s.slice(0, -1);
  if (s === "") return false;
  return s.split("|").every((cell) => dividerCell.test(cell));
}
function widthBySplit(line: string, h: number): { count: number; withText: number } {
  const cells = splitTableRow(line);
  let n = cells.length;
  // A last cell that ends the row with a backslash and holds nothing else counts as empty.
  const last = cells[n - 1];
  if (n > h && n > 1 && last.endsWith("\\") && isBlank(last.slice(0, -1))) n--;
  while (n > h && isBlank(cells[n - 1])) n--;
  return { count: cells.length, withText: n };
}

const row = fc
  .array(fc.constantFrom("|", "-", ":", " ", "\t", "\\", "a", "\u00a0", "x|", "\\|"), { maxLength: 24 })
  .map((parts) => parts.join(""));

describe("table scans without splitting", () => {
  it.each([
    ["| --- | :-: |", true],
    ["|---|", true],
    ["---", true],
    [" :--- |---: ", true],
    ["| - - |", false],
    ["| :: |", false],
    ["|", false],
    ["||", false],
    ["| --- | |", false],
    ["| a |", false],
  ])("%j is a divider row: %s", (line, want) => {
    expect(isDividerRow(line)).toBe(want);
  });

  it("a divider row is read as the pattern reads it, on any row, and its cells counted as the split counts them", () => {
    fc.assert(
      fc.property(row, (line) => {
        const divider = dividerByPattern(line);
        expect(isDividerRow(line)).toBe(divider);
        expect(dividerCells(line)).toBe(divider ? splitTableRow(line).length : 0);
      }),
      { numRuns: 3000 },
    );
  });

  it("a row's cells are counted as the split counts them, trailing empty cells past the header dropped", () => {
    fc.assert(
      fc.property(row, fc.integer({ min: 0, max: 6 }), (line, h) => {
        expect(tableRowWidth(line, h)).toEqual(widthBySplit(line, h));
        expect(tableRowCells(line)).toBe(splitTableRow(line).length);
      }),
      { numRuns: 3000 },
    );
  });
});

describe("images on a line", () => {
  const pattern = /!\[([^\]]*)\]\(\s*<?([^)\s>]*)>?(?:\s+(?:"[^"]*"|'[^']*'))?\s*\)/g;
  const byPattern = (line: string) => [...line.matchAll(pattern)].map((m) => ({ start: m.index, end: m.index + m[0].length, source: m[2] }));
  const piece = fc.constantFrom("![", "]", "(", ")", "<", ">", " ", "\u3000", '"', "'", "a", "x.png", "![a](b)", '"t"');

  it("finds what a global search with the pattern finds", () => {
    fc.assert(
      fc.property(fc.array(piece, { maxLength: 30 }).map((parts) => parts.join("")), (line) => {
        expect(findImages(line)).toEqual(byPattern(line));
      }),
      { numRuns: 5000 },
    );
  });
});

describe("footnote references on a line", () => {
  const pattern = /\[\^([^\]\s]+)\](?!:)/g;
  const byPattern = (line: string) =>
    [...line.matchAll(pattern)].map((m) => ({ label: m[1], start: m.index, end: m.index + m[0].length }));
  const piece = fc.constantFrom("[^", "[", "^", "]", "]:", ":", " ", "\u3000", "a", "1", "[^1]", "[^a]:");

  it("finds what a global search with the pattern finds", () => {
    fc.assert(
      fc.property(fc.array(piece, { maxLength: 30 }).map((parts) => parts.join("")), (line) => {
        expect(findFootnoteRefs(line)).toEqual(byPattern(line));
      }),
      { numRuns: 5000 },
    );
  });
});

describe("a text's lines without splitting it", () => {
  const piece = fc.constantFrom("\n", "\n\n", "a", "ab|c", "[^1]", "```", " ", "\r", "【");

  it("gives the lines, and the lines holding a piece, as a split finds them", () => {
    fc.assert(
      fc.property(fc.array(piece, { maxLength: 30 }).map((parts) => parts.join("")), (text) => {
        const split = text.split("\n");
        const index = new LineIndex(text);
        expect(index.length).toBe(split.length);
        expect(Array.from({ length: index.length }, (_, i) => index.at(i))).toEqual(split);
        for (const needle of ["a", "|", "[^", "```"]) {
          expect(index.holding(needle)).toEqual(split.flatMap((line, i) => (line.includes(needle) ? [i] : [])));
        }
      }),
      { numRuns: 3000 },
    );
  });
});
