import { describe, expect, test } from "vitest";
import fc from "fast-check";
import { carryEdit, startRepair } from "./first-stretch";
import type { RepairSizes } from "./piece-repair";
import { repairDocument } from "./repair";
import { splitLines } from "@/render/lines";

/** Blocks with the damage the repair mends, and blocks a cut may follow. */
const BLOCKS: string[][] = [
  ["Plain words"],
  ["More plain words", "on two lines"],
  ["# Heading"],
  ["See 【4†source】 here"],
  ["【4†source】"],
  ["Fact 【1†a】.", "[link](https://x.org/?utm_source=claude)"],
  ["[site](https://example.org/?utm_source=chatgpt.com) 【2†b】"],
  ["![shot](sandbox:/mnt/data/a.png)"],
  ["![shot](sandbox:/mnt/data/a.png)```"],
  ["![a](sandbox:x) ![b](sandbox:y) ![c](sandbox:z) ![d](sandbox:w)"],
  ["| a | b |", "| --- | --- |", "| 1 | 2 | 3 |"],
  ["| a | b 【3†c】 |", "|---|", "| 1 | 2 | 3 |", "| 1 |"],
  ["| a | b |", "|---|---|", "| 1 |", "| 1 | 2 |", "| 1 | 2 |"],
  ["- item", "  | a | b |", "  |---|"],
  ["```js", "code();", "```"],
  ["~~~", "【1†x】 in code", "~~~"],
  ["> ```", "> quoted code"],
  ["- ```", "  listed code"],
  ["1. Run:", "   ```bash", "   ls", "   ```"],
];
/** Blocks after which the pieces may not be cut, or only by care. */
const RARE: string[][] = [
  ["![x](sandbox:y)---"],
  ["![x](sandbox:y)<pre>"],
  ["- item", "  ```", "  code"],
  ["<div>", "```"],
  ["    ```", "    indented"],
  ["```bash", "ls"],
  ["```md", "# Inside", "```js", "x", "```", "after", "```"],
  ["<details>", "<summary>More</summary>"],
  ["<!--", "", "| a | b |", "|---|", "-->"],
  ["<pre>", "", "| a | b |", "|---|", "</pre>"],
  ["---"],
  ["A note[^1] and [^2]"],
  ["[^1]: The note."],
  ["```"],
];

const block = fc.oneof({ weight: 30, arbitrary: fc.constantFrom(...BLOCKS) }, { weight: 1, arbitrary: fc.constantFrom(...RARE) });
const gap = fc.constantFrom("", "", "", "\n", " ");
const doc = fc.oneof(
  fc
    .array(fc.tuple(block, gap), { minLength: 1, maxLength: 40 })
    .map((bs) => bs.map(([b, g]) => b.join("\n") + "\n" + g).join("\n")),
  fc.array(fc.constantFrom(...BLOCKS.flat(), ...RARE.flat(), "", ""), { maxLength: 60 }).map((ls) => ls.join("\n")),
);
/** Footnotes of every kind, for drafts where they are common. */
const NOTES: string[][] = [
  ["A claim[^1] and another[^2]."],
  ["Again[^1], and [^a-z] as a character class"],
  ["[^1]: The first source."],
  ["[^1]: A second definition of the same label."],
  ["[^2]: A source", "    with an indented continuation", "", "    and a second paragraph"],
  ["[^3]: Never cited."],
  ["Cited but never defined[^9] and [^x]."],
  ["- item[^2]", "  [^4]: defined inside a list item"],
  ["> [^5]: defined inside a quote", "> and cited[^5]"],
  ["Refers to [^4] and [^5] and [^6]"],
  ["```", "[^6]: only in code", "[^7] in code", "```"],
  ["    [^8] indented as code"],
  ["Uses [^8] and [^7]【1†a】"],
  ["`[^9]` in a code span and [^10]"],
  ["[^10]: late definition", "lazy continuation line"],
  ["<div>", "[^11]", "</div>"],
];
const noted = fc.oneof(
  { weight: 6, arbitrary: fc.constantFrom(...BLOCKS) },
  { weight: 6, arbitrary: fc.constantFrom(...NOTES) },
  { weight: 1, arbitrary: fc.constantFrom(...RARE) },
);
const notedDoc = fc
  .array(fc.tuple(noted, gap), { minLength: 1, maxLength: 40 })
  .map((bs) => bs.map(([b, g]) => b.join("\n") + "\n" + g).join("\n"));

// Tiny stretches and pieces, so that most documents are cut many times.
const sizes: fc.Arbitrary<RepairSizes> = fc.record({
  over: fc.constant(0),
  head: fc.integer({ min: 0, max: 120 }),
  piece: fc.integer({ min: 0, max: 80 }),
});

function count(text: string, word: string): number {
  return text.split(word).length - 1;
}

function repairInPieces(text: string, size: RepairSizes) {
  const { head, job } = startRepair(text, size);
  if (!job) return { head, whole: head, job };
  let steps = 0;
  while (!job.run(0)) steps++;
  expect(steps).toBeLessThan(100_000);
  return { head, whole: job.result!, job };
}

describe("repair a piece at a time", () => {
  test("gives repairDocument's text, and nearly always begins with the stretch shown first", () => {
    let began = 0;
    let cut = 0;
    fc.assert(
      fc.property(doc, sizes, (text, size) => {
        const { head, whole, job } = repairInPieces(text, size);
        expect(whole).toBe(repairDocument(text));
        if (job) {
          // Its lines, split a piece at a time, are the whole text's.
          expect(splitLines(whole)).toEqual(whole.split("\n"));
          cut++;
          if (whole === head || whole.startsWith(head + "\n")) began++;
        }
      }),
      { numRuns: 1500 },
    );
    // Most documents are cut, and the whole mostly begins with the stretch
    // shown (it does not where a fix there makes a fence run on past the cut).
    expect(cut).toBeGreaterThan(400);
    expect(began).toBeGreaterThan(cut * 0.8);
  });

  test("gives repairDocument's text for drafts full of footnotes, cut between their blocks, and nearly always begins with the stretch shown", () => {
    let cut = 0;
    let began = 0;
    fc.assert(
      fc.property(notedDoc, sizes, (text, size) => {
        const { head, whole, job } = repairInPieces(text, size);
        expect(whole).toBe(repairDocument(text));
        if (job) cut++;
        if (job && (whole === head || whole.startsWith(head + "\n"))) began++;
      }),
      { numRuns: 1500 },
    );
    expect(cut).toBeGreaterThan(400);
    // The stretch shown first reads footnotes defined further down as defined.
    expect(began).toBeGreaterThan(cut * 0.92);
  });

  test.each([
    ["front matter made by a fix", "![x](sandbox:y)---\n\n| a | b 【3†c】 |\n|---|\n| 1 | 2 | 3 |\n\nPlain words\n\n---\n"],
    ["a fence made by a fix", "Plain words\n\n![x](sandbox:y)```\n\n| a | b |\n|---|\n\nMore words\n"],
    ["an HTML block made by a fix", "Plain words\n\n![x](sandbox:y)<pre>\n\n| a | b |\n|---|\n\n</pre>\n"],
  ])("%s joins the pieces it spans", (_, text) => {
    for (let piece = 0; piece < 4; piece++) expect(repairInPieces(text, { over: 0, head: 0, piece }).whole).toBe(repairDocument(text));
  });

  test("an edit of the first stretch lands on the whole repaired text", () => {
    fc.assert(
      fc.property(doc, sizes, fc.nat(), fc.nat({ max: 6 }), fc.constantFrom("", "x", "\n", "typed words"), (text, size, at, cut, insert) => {
        const { head, whole, job } = repairInPieces(text, size);
        if (!job) return;
        const from = at % (head.length + 1);
        const to = Math.min(head.length, from + cut);
        const edited = head.slice(0, from) + insert + head.slice(to);
        const carried = carryEdit(head, edited, job);
        if (whole === head || whole.startsWith(head + "\n")) expect(carried).toBe(edited + whole.slice(head.length));
        // What was typed is kept in any case, and so is every word after it.
        expect(carried.includes(edited.slice(0, from) + insert)).toBe(true);
        const lost = Math.max(0, count(head, "words") - count(edited, "words"));
        expect(count(carried, "words")).toBeGreaterThanOrEqual(count(whole, "words") - lost);
      }),
      { numRuns: 3000 },
    );
  });
});
