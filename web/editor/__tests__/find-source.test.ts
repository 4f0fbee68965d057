import { describe, expect, it } from "vitest";
import { foldCase, hiddenSteps, parseSteps, replaceAt, runAll, sourceMatches } from "@/editor/find-source";
import { placesOf } from "@/editor/find-places";
import { releaseText, runSliced, searchSteps } from "@/editor/find-text";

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

describe("what the page shows", () => {
  it.each([
    ["heading and list marks", "# Title #\n\n- item\n1. one", "#", []],
    ["emphasis and code marks", "**a** `b` ~~c~~", "*", []],
    ["table pipes and the delimiter row", "| a | b |\n| - | - |\n| 1 | 2 |", "|", []],
    ["an escaped character counts, its backslash does not", "a \\* b", "*", [3]],
    ["entities and emoji short codes", "&amp; :smile:", "amp", []],
    ["a quote's text counts, its mark does not", "> quoted >", ">", [9]],
  ])("%s", (_name, source, query, want) => {
    expect(sourceMatches(source, query)).toEqual(want);
  });

  it("a closed disclosure's text counts, its tags do not", () => {
    const source = "<details>\n<summary>More</summary>\n\nword inside\n\n</details>\n\nword";
    expect(words(source, "word")).toEqual(["word", "word"]);
    expect(sourceMatches(source, "details")).toEqual([]);
  });

  it("offsets stay those of the source where lower-casing changes a letter's length", () => {
    expect(foldCase("İx").length).toBe(2);
    expect(sourceMatches("İ word", "word")).toEqual([2]);
  });
});

describe("searching in slices", () => {
  const doc = (n: number) => Array.from({ length: n }, (_, i) => `Para ${i} with **word** and [word](http://word/${i}).`).join("\n\n");

  it("an edit reparses around itself to the same tree as a fresh parse", () => {
    const before = doc(300);
    const tree = runAll(parseSteps(before));
    const after = before.replace("Para 150", "# Heading 150\n\nPara");
    const again = runAll(parseSteps(after, { source: before, tree }));
    const fresh = runAll(parseSteps(after));
    expect(runAll(hiddenSteps(after, again))).toEqual(runAll(hiddenSteps(after, fresh)));
  });

  it("pauses between slices and answers what a search at once answers", async () => {
    const source = doc(3000);
    const want = sourceMatches(source, "WORD");
    expect(want).toHaveLength(6000);
    let pauses = 0;
    const steps = searchSteps(source, "WORD");
    const counting = (function* () {
      for (let r = steps.next(); ; r = steps.next()) {
        if (r.done) return r.value;
        pauses++;
        yield;
      }
    })();
    const got = await new Promise<number[]>((done) => runSliced(counting, done, 1));
    expect(got).toEqual(want);
    expect(pauses).toBeGreaterThan(1);
    releaseText();
  });

  it("a stopped search never answers", async () => {
    let answered = false;
    const stop = runSliced(searchSteps(doc(3000) + "x", "word"), () => (answered = true), 0);
    stop();
    await new Promise((r) => setTimeout(r, 50));
    expect(answered).toBe(false);
    releaseText();
  });
});

describe("where a match shows", () => {
  const source = "one cat\n\ntwo cat cat[^n]\n\n[^n]: a cat\n    and cat\n\nend cat";
  const blocks = [
    { kind: "paragraph", start: 0, end: 1 },
    { kind: "paragraph", start: 2, end: 3 },
    { kind: "definitions", start: 4, end: 6 },
    { kind: "paragraph", start: 7, end: 8 },
    { kind: "footnotes", start: 8, end: 8 },
  ];
  const places = placesOf(source, blocks, [{ definition: "a cat", definitionLine: 4 }]);
  const offsets = sourceMatches(source, "cat");

  it("a block's match has its rank among the block's matches", () => {
    const third = offsets[2];
    const at = places.place(third)!;
    expect(at).toMatchObject({ line: 2, footnote: -1 });
    expect(places.rankIn(offsets, at.from, at.to, third)).toEqual({ count: 2, rank: 1 });
  });

  it("a footnote's match shows in the footnotes block, in its item", () => {
    const inNote = offsets[4];
    const at = places.place(inNote)!;
    expect(at).toMatchObject({ line: 8, footnote: 0 });
    expect(places.rankIn(offsets, at.from, at.to, inNote)).toEqual({ count: 2, rank: 1 });
    expect(source.slice(...places.noteRange(0)!)).toBe("[^n]: a cat\n    and cat\n");
    expect(source.slice(...places.blockRange(7)!)).toBe("end cat");
  });
});

describe("replacing", () => {
  it("changes every offset given, in one pass, and only those", () => {
    const source = "one cat\n\ntwo cat cat\n\n![cat](cat.png) cat";
    expect(replaceAt(source, sourceMatches(source, "cat"), 3, "dog")).toBe("one dog\n\ntwo dog dog\n\n![cat](cat.png) dog");
    expect(replaceAt(source, [4], 3, "")).toBe("one \n\ntwo cat cat\n\n![cat](cat.png) cat");
  });
});
