import { describe, expect, it } from "vitest";
import { firstMissing, squeezeText } from "../text-coverage";

describe("text coverage", () => {
  it("compares text without white space or the paginator's break hyphens", () => {
    expect(squeezeText("  const a = 1;\n\tnext\u2011\nline ")).toBe("consta=1;nextline");
  });

  it.each([
    ["every character, in order", "abcdef", "abcdef", -1],
    ["more on the pages (a repeated header row)", "abcdef", "abXabcdef", -1],
    ["a line lost at the end", "abcdef", "abcd", 4],
    ["a line lost in the middle", "abcdef", "abef", 2],
    ["lines in the wrong order", "abcdef", "defabc", 3],
    ["nothing drawn", "ab", "", 0],
    ["nothing wanted", "", "", -1],
  ])("%s", (_name, wanted, drawn, missing) => {
    expect(firstMissing(wanted, drawn)).toBe(missing);
  });
});
