import { describe, expect, it } from "vitest";
import { lineRange, offsetsFor, replaceAt, sourceMatches } from "@/editor/find-source";

const words = (source: string, query: string) => sourceMatches(source, query).map((at) => source.slice(at, at + query.length));

describe("sourceMatches", () => {
  it.each([
    ["link text counts, its address does not", "a [word](http://x/word) b", "word", [3]],
    ["fence language does not count, code does", "```word\nword\n```", "word", [8]],
    ["tags and html-block tags do not count", '<b class="word">word</b>\n\n<div title="word">\nword\n</div>', "word", [16, 45]],
    ["comments and reference definitions do not count", "<!-- word -->\n\n[word]: http://word\n\nword", "word", [36]],
    ["image descriptions do not count", "![a word](p.png) word", "word", [17]],
    ["formulas do not count", "$word$ and $$\nword\n$$ word", "word", [22]],
    ["footnote labels do not count, their text does", "x[^word]\n\n[^word]: word", "word", [19]],
    ["no overlaps, case ignored", "AAAA", "aa", [0, 2]],
    ["dollar signs inside code are not formulas", "`$word$`", "word", [2]],
  ])("%s", (_name, source, query, want) => {
    expect(sourceMatches(source, query)).toEqual(want);
  });

  it("an empty query finds nothing", () => {
    expect(sourceMatches("abc", "")).toEqual([]);
  });

  it("keeps strong marks out of the match", () => {
    expect(words("**Bold** word", "bold")).toEqual(["Bold"]);
  });
});

describe("replacing the matches shown", () => {
  const source = "one cat\n\ntwo cat cat\n\n![cat](cat.png) cat";
  const lines = source.split("\n");
  const blockA = lineRange(lines, 0, 1);
  const blockB = lineRange(lines, 2, 3);
  const blockC = lineRange(lines, 4, 5);

  it("line ranges cover exactly the lines", () => {
    expect(source.slice(...blockB)).toBe("two cat cat");
    expect(source.slice(...blockC)).toBe("![cat](cat.png) cat");
  });

  it("the n-th match of a block is its n-th source occurrence; too many use the last", () => {
    const places = [blockA, blockB, blockB, blockC];
    expect(offsetsFor(source, "cat", places, [2])).toEqual([17]);
    expect(offsetsFor(source, "cat", [blockB, blockB, blockB], [2])).toEqual([17]);
    expect(offsetsFor(source, "cat", [[0, 0]], [0])).toEqual([]);
  });

  it("All changes the shown matches only, never an image description", () => {
    const places = [blockA, blockB, blockB, blockC];
    const offsets = offsetsFor(source, "cat", places, [0, 1, 2, 3]);
    expect(replaceAt(source, offsets, 3, "dog")).toBe("one dog\n\ntwo dog dog\n\n![cat](cat.png) dog");
  });
});
