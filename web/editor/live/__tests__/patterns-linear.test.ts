import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { highlightMatches, highlightPattern, inlineMathMatches, inlineMathPattern, type PatternMatch } from "../patterns";

/** What a global search with the pattern finds, in the same shape. */
function searched(pattern: RegExp, text: string): PatternMatch[] {
  const out: PatternMatch[] = [];
  pattern.lastIndex = 0;
  for (let m = pattern.exec(text); m; m = pattern.exec(text)) {
    out.push({ index: m.index, end: m.index + m[0].length, groups: m.slice(1) });
  }
  return out;
}

describe("live formula and highlight matches", () => {
  const piece = fc.constantFrom("$", "$$", "\\", "\\(", "\\)", "(", ")", "=", "==", " ", "a", "1", "\n", "\r", "\u2028", "\t");
  const text = fc.array(piece, { maxLength: 40 }).map((p) => p.join(""));

  it("find what the patterns find", () => {
    fc.assert(
      fc.property(text, (t) => {
        expect(inlineMathMatches(t)).toEqual(searched(inlineMathPattern, t));
        expect(highlightMatches(t)).toEqual(searched(highlightPattern, t));
      }),
      { numRuns: 1000 },
    );
  });

  it.each([
    ["formula brackets", "\\(a ", inlineMathMatches],
    ["highlights", "==a ", highlightMatches],
  ] as const)("take time in step with the line on a long line of unclosed %s", (_name, unit, find) => {
    const small = unit.repeat(10_000);
    const large = unit.repeat(80_000);
    const run = (line: string) => {
      const t0 = performance.now();
      find(line);
      return performance.now() - t0;
    };
    // The fastest of five runs of each, taken in turns, so that load from
    // elsewhere falls on both alike.
    let a = Infinity;
    let b = Infinity;
    for (let i = 0; i < 5; i++) {
      a = Math.min(a, run(small));
      b = Math.min(b, run(large));
    }
    // Eight times the line: the square of it would be sixty-four times the time.
    expect(b / Math.max(a, 1)).toBeLessThan(32);
  });
});
