import { describe, expect, test } from "vitest";
import fc from "fast-check";
import { applyEdit, randomEdit } from "@/render/__tests__/random-edits";
import { checkOn, isChecking, joinLines, updateCheck } from "./incremental-check";
import { checkDocument } from "./rules";

/** Lines that trip every rule, open and close fences and tables, and plain text between. */
const LINES = [
  "",
  "",
  "",
  "",
  "Plain words",
  "More plain words here",
  "# Heading",
  "```",
  "```md",
  "```js",
  "~~~",
  "````",
  "> ```",
  "- ```",
  "| a | b |",
  "| --- | --- |",
  "| 1 | 2 | 3 |",
  "| 1 |",
  "![shot](sandbox:/mnt/data/a.png)",
  "See 【4†source】 here",
  "[site](https://example.org/?utm_source=chatgpt.com)",
  "`【9†x】` in code",
  "A note[^1]",
  "[^1]: The note.",
  "    | a | b |",
];

const line = fc.constantFrom(...LINES);
const plain = fc.constantFrom(...LINES.filter((l) => !l.includes("[^")));
// Documents of whole blocks between blank lines, so that they can be cut,
// with stray damage mixed in.
const BLOCKS = [
  ["Plain words"],
  ["More plain words here", "on two lines"],
  ["# Heading"],
  ["```js", "code();", "```"],
  ["```md", "# Inside", "```"],
  ["| a | b |", "| --- | --- |", "| 1 | 2 |"],
  ["| a | b |", "| --- | --- |", "| 1 | 2 | 3 |"],
  ["![shot](sandbox:/mnt/data/a.png)"],
  ["See 【4†source】 here"],
  ["[site](https://example.org/?utm_source=chatgpt.com)"],
  // Markers and tags of other kinds, several on a line: the summed finding
  // names the first marker and counts every one.
  ["fact:contentReference[oaicite:2]{index=2} and x\uE200cite\uE202turn0search1\uE201 y"],
  ["Both <https://x.com/p?a=1&utm_source=openai> and https://x.com/?utm_source=Copilot&ref=x"],
  ["Again 【7†news】 here", "[b](https://x.com/?utm_source=perplexity.ai)"],
];
// Front matter (only at the top) and raw HTML: the tables inside are text.
const LITERAL = [
  ["---", "| a | b |", "| --- |", "---"],
  ["<div>", "| a | b |", "| --- |", "</div>"],
];
const block = fc.oneof(
  { weight: 8, arbitrary: fc.constantFrom(...BLOCKS) },
  { weight: 1, arbitrary: fc.array(plain, { minLength: 1, maxLength: 3 }) },
);
const doc = fc
  .oneof(
    fc.array(block, { minLength: 20, maxLength: 120 }).map((bs) => bs.map((b) => b.join("\n")).join("\n\n")),
    fc.array(line, { maxLength: 60 }).map((ls) => ls.join("\n")),
  );
const withLiteral = fc
  .array(fc.oneof({ weight: 4, arbitrary: fc.constantFrom(...BLOCKS) }, { weight: 1, arbitrary: fc.constantFrom(...LITERAL) }), {
    minLength: 1,
    maxLength: 30,
  })
  .map((bs) => bs.map((b) => b.join("\n")).join("\n\n"));
// Footnotes of every kind: cited before and after their definition, never
// defined, defined twice, with indented continuations, in code.
const NOTES = [
  ["A claim[^1] and another[^2]."],
  ["Again[^1], and [^a-z] as a character class"],
  ["[^1]: The first source."],
  ["[^1]: A second definition of the same label."],
  ["[^2]: A source", "    with an indented continuation"],
  ["[^3]: Never cited."],
  ["Cited but never defined[^9]."],
  ["- item[^2]", "  [^4]: defined inside a list item"],
  ["> [^5]: defined inside a quote", "> and cited[^5]"],
  ["Refers to [^4] and [^5]"],
  ["```", "[^6]: only in code", "[^7] in code", "```"],
  ["Uses [^7] here"],
  ["`[^9]` in a code span and [^10]"],
  ["[^10]: late definition", "lazy continuation line"],
  ["    [^8] indented as code"],
  ["<div>", "[^11]", "</div>"],
];
const notedLine = fc.constantFrom(...NOTES.flat(), "", "", "Plain words");
const noted = fc
  .array(fc.oneof({ weight: 3, arbitrary: fc.constantFrom(...BLOCKS) }, { weight: 2, arbitrary: fc.constantFrom(...NOTES) }), {
    minLength: 1,
    maxLength: 60,
  })
  .map((bs) => bs.map((b) => b.join("\n")).join("\n\n"));
const notedEdit = randomEdit(fc.oneof(plain, notedLine), ["x", "`", "^", "["]);
// Small segments, so that most documents are cut many times.
const sizes = fc.record({ min: fc.integer({ min: 1, max: 8 }), max: fc.integer({ min: 2, max: 30 }) });
const edit = randomEdit(fc.oneof(plain, plain, line), ["x", "`", "|", "~"]);
// The same, checked a few lines per step.
const stepped = fc.record({ min: fc.integer({ min: 1, max: 8 }), max: fc.integer({ min: 2, max: 30 }), step: fc.integer({ min: 1, max: 40 }) });

type Edit = Parameters<typeof applyEdit>[1];

/**
 * Checks `start` a few lines at a time, taking each edit after some steps of
 * the pending check; the finished check, and one more edit after it, must
 * find what a check of the whole finds.
 */
function checkEditedWhilePending(start: string, edits: [Edit, number][], size: Parameters<typeof updateCheck>[2]): void {
  let text = start;
  let result = updateCheck(null, text, size, 0);
  for (const [e, steps] of edits) {
    for (let i = 0; i < steps; i++) checkOn(result, 0);
    text = applyEdit(text, e);
    result = updateCheck(result, text, size, 0);
  }
  while (!checkOn(result, 0));
  result = updateCheck(result, text, size, 0);
  expect(isChecking(result)).toBe(false);
  expect(result).toEqual(checkDocument(text));
  // Later edits go on from the finished check.
  text = applyEdit(text, edits[0]?.[0] ?? { at: 0, remove: 0, insert: ["x"] });
  expect(updateCheck(result, text, size)).toEqual(checkDocument(text));
}

describe("incremental check", () => {
  test("a draft full of footnotes, checked in segments at once or a few lines at a time, finds what a check of the whole finds", () => {
    fc.assert(
      fc.property(noted, fc.array(fc.tuple(notedEdit, fc.nat({ max: 3 })), { maxLength: 4 }), stepped, (start, edits, size) => {
        expect(updateCheck(null, start, size)).toEqual(checkDocument(start));
        checkEditedWhilePending(start, edits, size);
      }),
      { numRuns: 500 },
    );
  });

  test("a text checked with a line base finds what a check after as many empty lines finds", () => {
    fc.assert(
      fc.property(fc.oneof(doc, withLiteral), fc.nat({ max: 40 }), (text, base) => {
        expect(checkDocument(text, { lineBase: base })).toEqual(checkDocument("\n".repeat(base) + text));
      }),
      { numRuns: 300 },
    );
  });

  test("a run of edits finds what a check of the final text finds", () => {
    fc.assert(
      fc.property(doc, fc.array(edit, { minLength: 1, maxLength: 6 }), sizes, (start, edits, size) => {
        let text = start;
        let result = updateCheck(null, text, size);
        expect(result).toEqual(checkDocument(text));
        for (const e of edits) {
          text = applyEdit(text, e);
          result = updateCheck(result, text, size);
          expect(result).toEqual(checkDocument(text));
        }
      }),
      { numRuns: 300 },
    );
  });

  test("a check a few lines at a time, edited while pending, finds what a check of the final text finds", () => {
    fc.assert(
      fc.property(doc, fc.array(fc.tuple(edit, fc.nat({ max: 3 })), { maxLength: 5 }), stepped, (start, edits, size) => {
        expect(isChecking(updateCheck(null, start, size, 0)) || start.length === 0).toBe(true);
        checkEditedWhilePending(start, edits, size);
      }),
      { numRuns: 300 },
    );
  });
});

test("a stretch of lines joined a chunk at a time is the stretch joined whole", () => {
  fc.assert(
    fc.property(fc.array(line, { maxLength: 40 }), fc.nat(), fc.nat(), fc.integer({ min: 1, max: 6 }), (lines, a, b, chunk) => {
      const start = lines.length === 0 ? 0 : a % (lines.length + 1);
      const end = start + (b % (lines.length - start + 1));
      expect(joinLines(lines, start, end, chunk)).toBe(lines.slice(start, end).join("\n"));
    }),
    { numRuns: 1000 },
  );
});
