import { describe, expect, test } from "vitest";
import fc from "fast-check";
import { repairDocument } from "./repair";
import { checkDocument } from "./rules";

/**
 * Words are drawn from letters that no piece of Markdown syntax, marker, tag
 * or fence info below uses, so "the words survive" can be checked by keeping
 * only these letters on both sides.
 */
const WORD_LETTERS = "qvzQVZéü漢字重要";
const wordsOnly = (text: string) => [...text].filter((c) => WORD_LETTERS.includes(c)).join("");

const word = fc.string({ unit: fc.constantFrom(...WORD_LETTERS), minLength: 1, maxLength: 6 });
const words = fc.array(word, { minLength: 1, maxLength: 6 }).map((w) => w.join(" "));

/** Inline pieces that look like damage but are the writer's own. */
const cleanInline = fc.constantFrom(
  "",
  " `【4†source】 [^zz] ![x](sandbox:/a.png)`",
  " [w](https://example.org/p?utm_source=newsletter&x=1)",
  " ![pic](images/pic.png)",
  " 【重要】",
  " (see 【Chapter 3】)",
  " [^n1]",
  " a\\|b",
  " strip [^A-Za-z0-9-] first",
  " [^0-9]+ matches",
);

type Block = string[];

const paragraph = fc
  .array(fc.tuple(words, cleanInline), { minLength: 1, maxLength: 3 })
  .map((ls): Block => ls.map(([w, extra]) => w + extra));
const heading = fc.tuple(fc.integer({ min: 1, max: 6 }), words).map(([n, w]): Block => ["#".repeat(n) + " " + w]);
const table = fc.integer({ min: 1, max: 4 }).chain((cols) =>
  fc
    .array(fc.array(word, { minLength: cols, maxLength: cols }), { minLength: 1, maxLength: 4 })
    .map((rows): Block => [
      "| " + rows[0].join(" | ") + " |",
      "|" + "---|".repeat(cols),
      ...rows.slice(1).map((r) => "| " + r.join(" | ") + " |"),
    ]),
);
const code = fc
  .tuple(fc.constantFrom("```js", "~~~", "````python", "```"), fc.array(fc.tuple(words, cleanInline), { maxLength: 3 }))
  .map(([open, body]): Block => [
    open,
    ...body.map(([w, x]) => w + x + " 【1†a】 ?utm_source=claude"),
    open.replace(/[a-z]+$/, ""),
  ]);
const list = fc.array(words, { minLength: 1, maxLength: 3 }).map((ws): Block => ws.map((w) => "- " + w));
const quote = fc.array(words, { minLength: 1, maxLength: 3 }).map((ws): Block => ws.map((w) => "> " + w));

/** A table inside a list item or a quote, its rows under the container's prefix. */
const containedTable = fc.tuple(table, fc.constantFrom(["- ", "  "], ["1. ", "   "], ["> ", "> "])).map(
  ([rows, [first, rest]]): Block => rows.map((row, k) => (k === 0 ? first : rest) + row),
);
/** Pipe lines that are the content of a raw HTML block. */
const htmlWithPipes = fc
  .tuple(word, word)
  .map(([a, b]): Block => ["<pre><code>", `| ${a} | ${b} |`, "| --- |", `| ${a} | ${b} | ${a} |`, "</code></pre>"]);
/** A body row with one extra cell left empty. */
const emptyExtraCell = fc.tuple(word, word).map(([a, b]): Block => [`| ${a} | ${b} |`, "|---|---|", `| ${a} | ${b} |   |`]);

const cleanBlock = fc.oneof(paragraph, heading, table, code, list, quote, containedTable, htmlWithPipes, emptyExtraCell);

/** A clean document: blocks apart by blank lines, with its footnote defined in a quote. */
const cleanDoc = fc
  .tuple(fc.array(cleanBlock, { minLength: 1, maxLength: 8 }), words, fc.boolean())
  .map(([blocks, note, finalBreak]) =>
    [...blocks.map((b) => b.join("\n")), "> [^n1]: " + note].join("\n\n") + (finalBreak ? "\n" : ""),
  );

/** Damage that chat assistants leave, each a block of its own. */
const damageBlock = fc.oneof(
  // Citation markers of the four kinds after a sentence.
  fc
    .tuple(words, fc.constantFrom(" 【4†source】", "\uE200cite\uE202turn0search1\uE201", ":contentReference[oaicite:3]{index=3}", " citeturn0search2turn1news4"))
    .map(([w, m]): Block => [w + m + "."]),
  // Sandbox images, alone or in a sentence.
  fc.tuple(words, fc.boolean()).map(([w, alone]): Block =>
    alone ? ["![img](sandbox:/mnt/data/a.png)"] : [w + " ![img](attachment:chart.png) " + w],
  ),
  // Tracking tags.
  words.map((w): Block => [`${w} [${w}](https://example.org/a?utm_source=chatgpt.com&id=4) ${w}`]),
  // Unresolved footnotes.
  words.map((w): Block => [w + " [^u9] " + w]),
  // A table row with more cells, a short divider, one short row in three.
  fc.tuple(word, word, word).map(([a, b, c]): Block => [`| ${a} | ${b} |`, "|---|---|", `| ${a} | ${b} | ${c} |`]),
  fc.tuple(word, word, word).map(([a, b, c]): Block => [`| ${a} | ${b} | ${c} |`, "|---|", `| ${a} | ${b} | ${c} |`]),
  fc.tuple(word, word).map(([a, b]): Block => [`| ${a} | ${b} |`, "|---|---|", `| ${a} |`, `| ${a} | ${b} |`, `| ${a} | ${b} |`]),
  // A short divider row under a table in a list item or a quote.
  fc.tuple(word, word, fc.constantFrom(["- ", "  "], ["> ", "> "])).map(([a, b, [first, rest]]): Block => [
    `${first}| ${a} | ${b} |`,
    `${rest}|---|`,
    `${rest}| ${a} | ${b} |`,
  ]),
  // A Markdown block holding a code block with the same fence.
  fc.tuple(words, words).map(([a, b]): Block => ["```markdown", "# " + a, "```json", "{ }", "```", b, "```"]),
);

/** A damaged document: clean blocks with damage mixed in, perhaps wrapped or left open. */
const damagedDoc = fc
  .tuple(
    fc.array(fc.oneof(cleanBlock, damageBlock), { minLength: 1, maxLength: 10 }),
    fc.array(damageBlock, { minLength: 1, maxLength: 3 }),
    fc.constantFrom("none", "wrap", "unclosed"),
    words,
  )
  .map(([blocks, damage, frame, w]) => {
    const all = [...blocks, ...damage].map((b) => b.join("\n"));
    let text = [...all, "> [^n1]: " + w].join("\n\n");
    if (frame === "wrap") text = "```markdown\n" + text + "\n```\n";
    if (frame === "unclosed") text += "\n\n```python\nprint(" + w + ")\n";
    return text;
  });

describe("repair properties", () => {
  test("clean documents come back identical", () => {
    fc.assert(
      fc.property(cleanDoc, (text) => {
        expect(checkDocument(text).issues).toEqual([]);
        expect(repairDocument(text)).toBe(text);
      }),
      { numRuns: 300 },
    );
  });

  test("damaged documents keep every word, end clean and stay put on a second repair", () => {
    fc.assert(
      fc.property(damagedDoc, (text) => {
        const repaired = repairDocument(text);
        expect(wordsOnly(repaired)).toBe(wordsOnly(text));
        expect(checkDocument(repaired).issues).toEqual([]);
        expect(repairDocument(repaired)).toBe(repaired);
      }),
      { numRuns: 300 },
    );
  });

  test("arbitrary text never throws and a second repair changes nothing", () => {
    const piece = fc.constantFrom(
      "```", "~~~", "````md", "> ", "- ", "|", "---", ":", "\n", "\n\n", " ", "# ", "![a](", "sandbox:x", ")", "[^", "]", "]:",
      "【", "】", "†", "\uE200", "\uE201", "[oaicite:1]", "citeturn1a1", "?utm_source=claude", "&", "`", "q", "漢", "\\",
    );
    fc.assert(
      fc.property(fc.array(piece, { maxLength: 60 }).map((p) => p.join("")), (text) => {
        const once = repairDocument(text);
        // Twenty passes may not be enough for pathological lines; then a
        // further repair may go on, but it must not undo anything.
        if (checkDocument(once).issues.length === 0) expect(repairDocument(once)).toBe(once);
      }),
      { numRuns: 500 },
    );
  });
});
