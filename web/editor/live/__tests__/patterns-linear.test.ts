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
    const run = (work: () => unknown) => {
      const t0 = performance.now();
      work();
      return performance.now() - t0;
    };
    // A plain linear pass over the same lines that allocates as a search does,
    // timed alongside, carries the machine's load and the cost of memory at
    // each size. A linear search grows about as fast as it (measured: half as
    // fast); the square of the line grows at least three times faster.
    const reference = (line: string) => Array.from(line.matchAll(/[=\\]/g)).length;
    const best = [Infinity, Infinity, Infinity, Infinity];
    for (let i = 0; i < 5; i++) {
      best[0] = Math.min(best[0], run(() => find(small)));
      best[1] = Math.min(best[1], run(() => find(large)));
      best[2] = Math.min(best[2], run(() => reference(small)));
      best[3] = Math.min(best[3], run(() => reference(large)));
    }
    const growth = best[1] / Math.max(best[0], 0.5);
    const linear = best[3] / Math.max(best[2], 0.5);
    expect(growth / linear).toBeLessThan(2);
  });
});
