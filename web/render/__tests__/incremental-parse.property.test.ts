import { describe, expect, test } from "vitest";
import fc from "fast-check";
import { applyEdit, randomEdit } from "@/render/__tests__/random-edits";
import { parseDocument } from "@/render/blocks";
import { fullParse, isPartial, updateParse } from "@/render/incremental-parse";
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
    const settled = updateParse(first, text, reading, true);
    expect(isPartial(settled)).toBe(false);
    expect(settled).toEqual(whole);
  });
});
