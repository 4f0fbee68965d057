import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { equalRuns, sourceOffset, type HiddenRange } from "../rendered-offset";

/** Length of a longest common subsequence, by the plain table. */
function lcs(a: string, b: string): number {
  let row = new Array(b.length + 1).fill(0);
  for (let i = 1; i <= a.length; i++) {
    const next = [0];
    for (let j = 1; j <= b.length; j++) next[j] = a[i - 1] === b[j - 1] ? row[j - 1] + 1 : Math.max(row[j], next[j - 1]);
    row = next;
  }
  return row[b.length];
}

describe("equalRuns", () => {
  it("gives equal, ordered runs that make a longest common subsequence", () => {
    fc.assert(
      fc.property(fc.string({ unit: fc.constantFrom("a", "b", "c", "\n", "*"), maxLength: 24 }), fc.string({ unit: fc.constantFrom("a", "b", "c", "\n", "*"), maxLength: 24 }), (a, b) => {
        const runs = equalRuns(a, b)!;
        let x = 0;
        let y = 0;
        let total = 0;
        for (const [rx, ry, length] of runs) {
          expect(rx).toBeGreaterThanOrEqual(x);
          expect(ry).toBeGreaterThanOrEqual(y);
          expect(a.slice(rx, rx + length)).toBe(b.slice(ry, ry + length));
          x = rx + length;
          y = ry + length;
          total += length;
        }
        expect(total).toBe(lcs(a, b));
      }),
      { numRuns: 400 },
    );
  });

  it("gives up on texts further apart than the bound", () => {
    expect(equalRuns("a".repeat(50), "b".repeat(50), 20)).toBeNull();
  });
});

/** Hidden ranges of a source: every match of the pattern. */
const hide = (source: string, pattern: RegExp): HiddenRange[] =>
  [...source.matchAll(pattern)].map((m) => [m.index!, m.index! + m[0].length] as const);

describe("sourceOffset", () => {
  // [case, source, hidden syntax, rendered text, rendered text before the press, source before the caret]
  const cases: [string, string, RegExp | null, string, string, string][] = [
    ["code: end of a line", "const a = 1;\nconst beta = 2;\nconst gamma = 3;", null,
      "const a = 1;\nconst beta = 2;\nconst gamma = 3;\n", "const a = 1;\nconst beta = 2;", "const a = 1;\nconst beta = 2;"],
    ["hand-wrapped paragraph, last rendered line", "One two three\nfour five six\nseven eight", null,
      "One two three\nfour five six\nseven eight\n", "One two three\nfour five six\nseven ei", "One two three\nfour five six\nseven ei"],
    ["emphasis and a link hidden", "Some *soft* words and [a link](http://x.test/a-link) here", /\*|\[|\]\([^)]*\)/g,
      "Some soft words and a link here", "Some soft words and a li", "Some *soft* words and [a li"],
    ["link address with the link's own words", "[link](http://link.test) link", /\[|\]\([^)]*\)/g,
      "link link", "link li", "[link](http://link.test) li"],
    ["list items", "- first item\n- second item", /^- /gm,
      "\nfirst item\nsecond item\n", "\nfirst item\nsec", "- first item\n- sec"],
    ["callout: marker and quote marks hidden", "> [!NOTE]\n> Callout words here\n> and more words", /^> (\[!NOTE\]\n)?/gm,
      "Note\nCallout words here\nand more words\n", "Note\nCallout words here\nand mo", "> [!NOTE]\n> Callout words here\n> and mo"],
    ["heading hashes", "## A heading", /^## /g, "A heading", "A hea", "## A hea"],
    ["entity shown as its character", "Fish &amp; chips", /&amp;/g, "Fish & chips", "Fish & ch", "Fish &amp; ch"],
  ];
  it.each(cases)("%s", (_name, source, hidden, rendered, before, expected) => {
    const ranges = hidden ? hide(source, hidden) : [];
    expect(sourceOffset(rendered, before.length, source, ranges)).toBe(expected.length);
  });

  it("answers null for texts with nothing in common", () => {
    expect(sourceOffset("xyz", 1, "abc")).toBeNull();
  });
});
