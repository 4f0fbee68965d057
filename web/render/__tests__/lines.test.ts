import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { lineAt, lineCount, replaceLines, sliceLines, spliceLines } from "../lines";

// Every helper must answer exactly what splitting the text into lines would.
const text = fc.array(fc.constantFrom("a", "b c", "", " ", "\r", "é"), { maxLength: 12 }).map((ls) => ls.join("\n"));
const index = fc.integer({ min: 0, max: 14 });

describe("line arithmetic without splitting", () => {
  it("agrees with split lines for any text and range", () => {
    fc.assert(
      fc.property(text, index, index, fc.constantFrom("", "x", "x\ny", "\n", "p\n\nq"), (source, a, b, insert) => {
        const lines = source.split("\n");
        expect(lineCount(source)).toBe(lines.length);
        expect(lineAt(source, a)).toBe(lines[a]);
        expect(sliceLines(source, a, b)).toBe(lines.slice(a, b).join("\n"));
        const spliced = source.split("\n");
        spliced.splice(a, Math.max(0, b - a), ...(insert === "" ? [] : insert.split("\n")));
        expect(replaceLines(source, a, b, insert)).toBe(spliced.join("\n"));
        expect(spliceLines(source, a, b, insert).delta).toBe(lineCount(spliced.join("\n")) - lines.length);
      }),
      { numRuns: 3000 },
    );
  });
});
