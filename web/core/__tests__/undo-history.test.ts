import fc from "fast-check";
import { describe, expect, it } from "vitest";
import {
  applyChange,
  changeBetween,
  changeUnits,
  composeChanges,
  fitBudget,
  pushPast,
  revertChange,
  HISTORY_LIMIT,
  type TextChange,
} from "../undo-history";

// Texts from a few letters, so random pairs share heads and tails, with
// surrogate halves that a unit-wise comparison may split.
const text = fc
  .array(fc.constantFrom("a", "b", "\n", "😀", "\uD83D", "\uDE00"), { maxLength: 12 })
  .map((xs) => xs.join(""));

describe("changes between texts", () => {
  it("lead forwards and backwards byte-exactly and hold only the differing middle", () => {
    fc.assert(
      fc.property(text, text, (a, b) => {
        const c = changeBetween(a, b);
        expect(applyChange(a, c)).toBe(b);
        expect(revertChange(b, c)).toBe(a);
        expect(a.slice(0, c.at)).toBe(b.slice(0, c.at));
        expect(a.length - c.at - c.removed.length).toBe(b.length - c.at - c.inserted.length);
        // Nothing shared is kept at either end of the change.
        if (c.removed && c.inserted) {
          expect(c.removed[0]).not.toBe(c.inserted[0]);
          expect(c.removed.at(-1)).not.toBe(c.inserted.at(-1));
        }
      }),
      { numRuns: 500 },
    );
  });

  it("composed, two steps make the one step from the first text to the last", () => {
    fc.assert(
      fc.property(text, text, text, (a, b, c) => {
        const both = composeChanges(changeBetween(a, b), changeBetween(b, c), b);
        expect(applyChange(a, both)).toBe(c);
        expect(revertChange(c, both)).toBe(a);
        expect(changeUnits(both)).toBe(changeUnits(changeBetween(a, c)));
      }),
      { numRuns: 500 },
    );
  });

  it("a one-line edit of a large text stores that line, not the text", () => {
    const big = "line\n".repeat(100_000);
    const c = changeBetween(big, big.slice(0, 250_000) + "new " + big.slice(250_000));
    expect(c).toEqual({ at: 250_000, removed: "", inserted: "new " });
  });
});

describe("history bounds", () => {
  it("pushPast keeps the newest HISTORY_LIMIT steps", () => {
    const step = (i: number): TextChange => ({ at: i, removed: "", inserted: "x" });
    let past: TextChange[] = [];
    for (let i = 0; i < HISTORY_LIMIT + 5; i++) past = pushPast(past, step(i));
    expect(past.length).toBe(HISTORY_LIMIT);
    expect(past[0].at).toBe(5);
    expect(past.at(-1)!.at).toBe(HISTORY_LIMIT + 4);
  });

  it("fitBudget drops oldest undo entries, then farthest redo entries, and always keeps the newest undo", () => {
    // Steps that cost as many units as their letters.
    const s = (letters: string): TextChange => ({ at: 0, removed: "", inserted: letters });
    const fit = (past: string[], future: string[], budget: number) => {
      const got = fitBudget(past.map(s), future.map(s), budget);
      return { past: got.past.map((x) => x.inserted), future: got.future.map((x) => x.inserted) };
    };
    expect(fit(["aaaa", "bbbb", "cc"], ["dd", "eeee"], 8)).toEqual({ past: ["cc"], future: ["dd", "eeee"] });
    expect(fit(["aaaa", "bbbb", "cc"], ["dd", "eeee"], 5)).toEqual({ past: ["cc"], future: ["dd"] });
    expect(fit(["a".repeat(20)], ["b"], 8)).toEqual({ past: ["a".repeat(20)], future: [] });
    expect(changeUnits({ at: 3, removed: "ab", inserted: "cde" })).toBe(5);
    const past = [s("a")];
    const future = [s("b")];
    const same = fitBudget(past, future, 8);
    expect(same.past).toBe(past);
    expect(same.future).toBe(future);
  });
});
