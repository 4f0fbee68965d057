import { describe, expect, test } from "vitest";
import fc from "fast-check";
import { applyEdit, randomEdit } from "@/render/__tests__/random-edits";
import { parseDocument } from "@/render/blocks";
import { fullParse, isPartial, parseOn, updateParse } from "@/render/incremental-parse";
import { ParseJob, type PieceSizes } from "@/render/sliced-parse";
import { defaultSettings, type ReadingSettings } from "@/render/reading";

const reading: ReadingSettings = { ...defaultSettings };

/** Lines that open, continue or close every kind of block, and the ties between distant blocks. */
const LINES = [
  "",
  "",
  "",
  "Plain words here",
  "Same words",
  "lazy continuation",
  "# Title",
  "## Same",
  "## Same",
  "Setext",
  "===",
  "---",
  "- item",
  "- [ ] task",
  "1. first",
  "   indented part",
  "    indented code",
  "> quote",
  "> [!note] Callout",
  "```js",
  "```",
  "~~~",
  "| a | b |",
  "| --- | --- |",
  "| 1 | 2 |",
  "<div>",
  "</div>",
  "<details>",
  "</details>",
  "<!-- note",
  "-->",
  "[ref]: https://example.org/ref",
  "See [ref] and [^n].",
  "[^n]: The note.",
  "$$",
  "x^2",
  "[toc]",
  "#loose heading",
  "https://example.org/bare",
  "Text with ![img](a.png) and [link](https://example.org/l)",
];

// Lines that tie distant blocks together send edits near them to a full
// parse; documents without them exercise the partial parse alone.
const TIES = /\[\^|\]:|\$\$|\[toc\]/;
const line = fc.constantFrom(...LINES);
const localLine = fc.constantFrom(...LINES.filter((l) => !TIES.test(l)));
const doc = fc
  .oneof(fc.array(localLine, { maxLength: 40 }), fc.array(line, { maxLength: 40 }))
  .map((ls) => ls.join("\n"));
const edit = randomEdit(fc.oneof(localLine, line), ["x", " ", "*", "`", "|", "#"]);

describe("incremental parse", () => {
  test("a run of edits parses as a full parse of the final text does", () => {
    fc.assert(
      fc.property(doc, fc.array(edit, { minLength: 1, maxLength: 6 }), (start, edits) => {
        let text = start;
        let parsed = fullParse(text, reading);
        for (const e of edits) {
          text = applyEdit(text, e);
          parsed = updateParse(parsed, text, reading);
          expect(parsed).toEqual(parseDocument(text, { reading }));
        }
      }),
      { numRuns: 400 },
    );
  });

  test("closing a <details> box far below its start takes in every block between", () => {
    const text = "<details>\n\nA\n\nB\n\nC";
    const closed = `${text}\n\n</details>`;
    expect(updateParse(fullParse(text, reading), closed, reading)).toEqual(parseDocument(closed, { reading }));
    expect(updateParse(fullParse(closed, reading), text, reading)).toEqual(parseDocument(text, { reading }));
  });

  test("unchanged blocks keep their objects; a typed character re-parses only its block", () => {
    const blocks = Array.from({ length: 300 }, (_, i) => `Paragraph ${i} with *words*.`);
    const text = blocks.join("\n\n");
    const before = fullParse(text, reading);
    const after = updateParse(before, text.replace("Paragraph 150 ", "Paragraph 150 x"), reading);
    const changed = after.blocks.filter((b, i) => b !== before.blocks[i]).map((b) => b.start);
    expect(changed).toEqual([300]);
    // A new line shifts the blocks below but keeps their keys and HTML.
    const longer = updateParse(after, after.lines.join("\n").replace("Paragraph 10 ", "Paragraph 10\nmore "), reading);
    expect(longer.blocks[200].key).toBe(after.blocks[200].key);
    expect(longer.blocks[200].start).toBe(after.blocks[200].start + 1);
  });

  test("a long new text first gets its first blocks, then exactly the full parse", () => {
    const text = Array.from({ length: 9000 }, (_, i) => (i % 3 === 0 ? `## Part ${i}` : `Words of block ${i}, **bold**, and a few more.`)).join("\n\n");
    const whole = parseDocument(text, { reading });
    const first = updateParse(null, text, reading, true);
    expect(isPartial(first)).toBe(true);
    expect(first.lines).toEqual(whole.lines);
    expect(first.blocks.length).toBeGreaterThan(100);
    expect(first.blocks).toEqual(whole.blocks.slice(0, first.blocks.length));
    // Asked again for the same text, a partial result parses nothing on.
    expect(updateParse(first, text, reading, true)).toBe(first);
    // Parsed on a slice at a time, each result holds the blocks so far.
    let parsed = first;
    for (let slices = 0; !parseOn(parsed, 5); slices++) {
      parsed = updateParse(parsed, text, reading, true);
      expect(parsed.blocks).toEqual(whole.blocks.slice(0, parsed.blocks.length));
      expect(slices).toBeLessThan(1000);
    }
    const settled = updateParse(parsed, text, reading, true);
    expect(isPartial(settled)).toBe(false);
    expect(settled).toEqual(whole);
    // An edit of a partial result: the blocks around the change are there at once.
    const early = updateParse(null, text, reading, true);
    const editedEarly = text.replace("Words of block 10,", "Words of block 10 edited,");
    const afterEdit = updateParse(early, editedEarly, reading, true);
    expect(isPartial(afterEdit)).toBe(true);
    expect(afterEdit.blocks.length).toBeGreaterThanOrEqual(early.blocks.length);
    expect(afterEdit.blocks).toEqual(parseDocument(editedEarly, { reading }).blocks.slice(0, afterEdit.blocks.length));
    // A partial result asked for without `partialOk` is finished at once.
    const edited = text.replace("Words of block 4000,", "Words of block 4000 edited,");
    const finished = updateParse(updateParse(null, text, reading, true), edited, reading);
    expect(isPartial(finished)).toBe(false);
    expect(finished).toEqual(parseDocument(edited, { reading }));
  });

  // Tiny pieces, so that every document is cut into many.
  const sizes = fc.record({
    first: fc.integer({ min: 1, max: 8 }),
    min: fc.integer({ min: 1, max: 4 }),
    max: fc.integer({ min: 4, max: 12 }),
    ms: fc.constant(0),
  });
  // Longer texts of whole blocks, boxes and fences running over blank lines.
  const BLOCKS = [
    ["<details>", "<summary>More</summary>"],
    ["</details>"],
    ["Plain words here", "lazy continuation"],
    ["- item", "", "  - [ ] task"],
    ["1. first", "   indented part"],
    ["```js", "", "code();"],
    ["```"],
    ["---", "title: x", "---"],
    ["| a | b |", "| --- | --- |", "| 1 | 2 |"],
    ["> quote", "> [!note] Callout"],
    ["## Same"],
    ["Setext", "==="],
    ["    indented code"],
    ["<!-- note", "", "-->"],
    ["$$", "x^2", "", "$$"],
    ["$$"],
    ["\\[", "x", "", "\\]"],
    ["\\["],
    ["Costs $5 and $$x$$ inline"],
    ["[ref]: https://example.org/ref"],
    ["[Other]: https://example.org/other \"Title\"", "[ref]: https://example.org/second"],
    ["See [ref], [other] and [ref][]."],
    ["```", "[ref]: https://example.org/fenced", "```"],
    ["> [quoted]: https://example.org/q", "> [quoted] again"],
    ["text", "[ref]: https://example.org/not-a-definition"],
    ["See [^n], [^m] and [^n] again."],
    ["[^n]: The note with [^m].", "    indented continuation", "", "    next paragraph"],
    ["[^m]: Another note", "lazy line"],
    ["```", "[^x]: fenced, not a note", "```"],
    ["> [^q]: a quoted note", "> and [^q] used"],
    ["Used [^x] and [^undefined]."],
    ["Inline ^[note] here"],
  ];
  const blockDoc = fc
    .array(fc.tuple(fc.constantFrom(...BLOCKS), fc.constantFrom("\n", "\n\n", "\n\n\n")), { minLength: 5, maxLength: 40 })
    .map((bs) => bs.map(([b, gap]) => b.join("\n") + gap).join(""));
  const whole = (s: string, r: ReadingSettings) => ({ parsed: parseDocument(s, { reading: r }), references: undefined, slugs: [], hasToc: false });

  test("a text parsed a piece at a time parses as a full parse does, and edits on the way are kept", () => {
    // Each edit lands anywhere, or next to the end of the blocks so far.
    const edits = fc.array(fc.tuple(fc.nat({ max: 80 }), edit, fc.option(fc.integer({ min: -2, max: 2 }))), { maxLength: 4 });
    fc.assert(
      fc.property(fc.oneof(doc, blockDoc), sizes, edits, (start, size: PieceSizes, steps) => {
        expect(fullParse(start, reading, size)).toEqual(parseDocument(start, { reading }));
        let text = start;
        const job = new ParseJob(text, reading, whole, size);
        for (const [upTo, e, near] of steps) {
          job.runTo(upTo);
          if (job.done) break;
          const { blocks } = job.partial();
          // The blocks so far are the first blocks of the whole text.
          if (!TIES.test(text)) expect(blocks).toEqual(parseDocument(text, { reading }).blocks.slice(0, blocks.length));
          const end = blocks.length > 0 ? blocks[blocks.length - 1].end : 0;
          text = applyEdit(text, near === null ? e : { ...e, at: Math.max(0, end + near) });
          job.edit(text);
        }
        job.runTo(Infinity);
        expect(job.result()!.parsed).toEqual(parseDocument(text, { reading }));
      }),
      { numRuns: 600 },
    );
  });
});

describe("a parse a piece at a time", () => {
  const whole = (s: string) => ({ parsed: parseDocument(s, { reading }), references: undefined, slugs: [], hasToc: false });
  const sizes: PieceSizes = { first: 5, min: 1, max: 4, ms: 0 };

  // Edits where the parse stopped that reach back into the block before it.
  test.each([
    ["a list item goes on", "- item\n\nPlain words\nmore\nmore\nmore\n\nend\nx\ny\nz", (t: string) => t.replace("Plain", "   indented\nPlain")],
    ["a paragraph goes on", "Plain words\n# Title\nmore\nmore\nmore\n\nend\nx\ny", (t: string) => t.replace("# Title", "Title")],
    ["a box closes later", "Intro\n\nmore\n\n<details>\n\ntext\n\nmore\n\nand\n\nso\n\nthen\n\nafter", (t: string) => `${t}\n\n</details>`],
  ])("%s", (_name, text, change) => {
    const job = new ParseJob(text, reading, whole, sizes);
    job.runTo(1);
    expect(job.done).toBe(false);
    const edited = change(text);
    job.edit(edited);
    job.runTo(Infinity);
    expect(job.result()!.parsed).toEqual(parseDocument(edited, { reading }));
  });

  // Boxes with no close below them hold no cut: the pieces stay small instead
  // of growing to one parse of the whole text.
  test.each([
    ["boxes that never close", "<details>\n\n".repeat(40) + "x"],
    ["boxes with summaries, one closed above", "<details>\n\n</details>\n\n" + "<details><summary>s</summary>\n\n".repeat(40) + "x"],
  ])("%s", (_name, text) => {
    const job = new ParseJob(text, reading, whole, sizes);
    job.runTo(20);
    expect(job.done).toBe(false);
    const { blocks } = job.partial();
    expect(blocks.length).toBeGreaterThan(0);
    expect(blocks).toEqual(parseDocument(text, { reading }).blocks.slice(0, blocks.length));
    job.runTo(Infinity);
    expect(job.result()!.parsed).toEqual(parseDocument(text, { reading }));
  });
});

/**
 * Parses `text` a piece at a time to the end: its blocks must be the whole
 * parse's, reached by one parse of the whole text only when `whole`.
 */
function expectWholeParseBlocks(text: string, sizes: PieceSizes, whole: boolean): void {
  let wholeParses = 0;
  const job = new ParseJob(text, reading, (s: string, r: ReadingSettings) => {
    wholeParses++;
    return { parsed: parseDocument(s, { reading: r }), references: undefined, slugs: [], hasToc: false };
  }, sizes);
  job.runTo(Infinity);
  expect(job.result()!.parsed).toEqual(parseDocument(text, { reading }));
  expect(wholeParses).toBe(whole ? 1 : 0);
}

describe("what ties a text together, in a parse a piece at a time", () => {
  const sizes: PieceSizes = { first: 3, min: 1, max: 4, ms: 0 };
  const body = Array.from({ length: 30 }, (_, i) => `Paragraph ${i} links [site] and [Other][].`).join("\n\n");
  test.each([
    ["defined at the end, used before", `${body}\n\n[site]: https://example.org/site\n[other]: https://example.org/o "T"`, false],
    ["defined twice: the first wins", `[site]: https://example.org/first\n\n${body}\n\n[site]: https://example.org/second`, false],
    ["a table of contents before the headings it lists", `[toc]\n\n${body}\n\n# Last\n\n## Last\n\n[toc]\n\n[site]: /s`, false],
    ["a definition inside a box, defined again later", `<details>\n\n[site]: /inside\n\n</details>\n\n${body}\n\n[site]: /outside`, true],
    [
      "a definition inside a box after a fence with a blank line",
      `<details>\n\n\`\`\`js\n\ncode();\n\`\`\`\n[site]: /inside\n\`\`\`\n\`\`\`\n\n</details>\n\n${body}\n\n[site]: /outside`,
      true,
    ],
    ["a definition-like line in a fence", `${body}\n\n\`\`\`\n\n[site]: https://example.org/fenced\n\`\`\`\n\n[other]: /o`, true],
  ])("%s", (_name, text, whole) => {
    expectWholeParseBlocks(text, sizes, whole);
  });
});

describe("footnotes, in a parse a piece at a time", () => {
  const sizes: PieceSizes = { first: 3, min: 1, max: 4, ms: 0 };
  const body = Array.from({ length: 20 }, (_, i) => `Paragraph ${i} says [^b] then [^a] and [^b].`).join("\n\n");
  // [name, text, whether only a whole parse gets it right]
  test.each([
    ["used before and after the definition", `${body}\n\n[^a]: Note a.\n\n${body}\n\n[^b]: Note b.`, false],
    ["a label never defined", `${body}\n\nAnd [^none] here.\n\n[^a]: Note a.\n[^b]: Note b.`, false],
    ["defined twice: the last body is listed", `[^a]: First.\n\n${body}\n\n[^a]: Second.\n\n[^b]: B.`, false],
    [
      "a definition with indented continuation and lazy lines",
      `${body}\n\n[^a]: Note a\nlazy line\n\n    second paragraph with [^b]\n\n        code in it\n\nafter\n\n[^b]: B.`,
      false,
    ],
    ["a definition inside a quote and a list", `> [^a]: Quoted.\n\n${body}\n\n- item\n\n  [^b]: In a list.`, false],
    ["a definition-like line in a fence, never used", `${body}\n\n\`\`\`\n[^c]: fenced\n\`\`\`\n\n[^a]: A.\n[^b]: B.`, false],
    ["a definition-like line in a fence, used", `${body}\n\nUses [^c].\n\n\`\`\`\n[^c]: fenced\n\`\`\`\n\n[^a]: A.\n[^b]: B.`, true],
    ["references in a table, a heading and an image", `# Head [^a]\n\n| x | y |\n| - | - |\n| [^b] | ![alt [^a]](p.png) |\n\n${body}\n\n[^a]: A.\n[^b]: B.`, false],
    ["an inline note", `${body}\n\nInline ^[a note] here.\n\n[^a]: A.\n[^b]: B.`, true],
    ["definitions only, nothing used", `[^a]: A.\n\n${body.replace(/\[\^\w\]/g, "x")}\n\n[^b]: B.`, false],
  ])("%s", (_name, text, whole) => {
    expectWholeParseBlocks(text, sizes, whole);
  });

  test("the blocks shown before the end already number notes as the whole parse does", () => {
    const text = `${body}\n\n[^a]: Note a.\n\n[^b]: Note b.`;
    const job = new ParseJob(text, reading, () => {
      throw new Error("whole parse");
    }, sizes);
    job.runTo(20);
    const { blocks } = job.partial();
    expect(blocks.length).toBeGreaterThan(3);
    expect(blocks).toEqual(parseDocument(text, { reading }).blocks.slice(0, blocks.length));
  });

  test("a long run of definitions is cut between them, not parsed in one piece", () => {
    const notes = Array.from({ length: 200 }, (_, i) => `[^n${i}]: Note ${i}\n    more of note ${i}`).join("\n\n");
    const text = `${Array.from({ length: 200 }, (_, i) => `Uses [^n${199 - i}].`).join("\n\n")}\n\n${notes}`;
    const job = new ParseJob(text, reading, () => {
      throw new Error("whole parse");
    }, sizes);
    // No piece grows far past `max` lines to take in a block running on past it.
    let longest = 0;
    while (!job.run(0)) longest = Math.max(longest, (job as unknown as { pieceLines: number }).pieceLines);
    expect(longest).toBeLessThanOrEqual(2 * sizes.max);
    expect(job.result()!.parsed).toEqual(parseDocument(text, { reading }));
  });

  test("an edit on the way numbers the notes of the new text", () => {
    const text = `${body}\n\n[^a]: Note a.\n\n[^b]: Note b.`;
    const job = new ParseJob(text, reading, () => {
      throw new Error("whole parse");
    }, sizes);
    job.runTo(12);
    const edited = text.replace("Paragraph 3 says [^b]", "Paragraph 3 says [^a] [^b]");
    job.edit(edited);
    job.runTo(Infinity);
    expect(job.result()!.parsed).toEqual(parseDocument(edited, { reading }));
  });
});
