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
  ] as const)("finish quickly on a long line of unclosed %s", (_name, unit, find) => {
    // A 320,000-character line: linear work takes milliseconds, the square of
    // it many seconds. The bound is generous so that a busy machine passes.
    const line = unit.repeat(80_000);
    find(line.slice(0, 4_000));
    const t0 = performance.now();
    find(line);
    expect(performance.now() - t0).toBeLessThan(2_000);
  });
});
