import { describe, expect, test } from "vitest";
import fc from "fast-check";
import { repairDocument } from "./repair";
import { applyLineEdits, checkDocument, type LineEdit } from "./rules";

// Sound documents written by people come back as they were; where damage is
// found inside a container the fix keeps the container.

const doc = (...lines: string[]) => lines.join("\n");
const rules = (text: string) => checkDocument(text).issues.map((i) => i.rule);

describe("documents that come back unchanged", () => {
  test.each([
    ["a table inside a list item", doc("- | a | b |", "  |---|---|", "  | 1 | 2 |", "  | 3 | 4 |")],
    ["a table inside a numbered item", doc("1. | a | b |", "   | --- | --- |", "   | 1 | 2 |")],
    ["a table inside a quote", doc("> | a | b |", "> |---|---|", "> | 1 | 2 |")],
    ["pipe lines inside a raw HTML block", doc("<pre><code>", "| a | b |", "| --- |", "| cell 1 | cell 2 | x |", "</code></pre>")],
    ["pipe lines in indented code", doc("Text.", "", "    | a | b |", "    | --- |", "")],
    ["a body row with one extra empty cell", doc("| a | b |", "|---|---|", "| 1 | 2 |   |", "| 3 | 4 |")],
    ["a character class in a sentence", "Strip it with [^A-Za-z0-9-] first, then [^0-9]+ matches a run of other characters."],
    ["a negated class before a repetition", "Use `x` or [^a]* and [^\\s]+ in the pattern."],
    [
      "a fence left open with more fences after it",
      doc("Run:", "```js", "install()", "", "## Usage", "```js", "run()", "```", "", "Text between.", "", "```", "x = 1", "```", "", "End."),
    ],
  ])("%s", (_name, text) => {
    expect(rules(text)).toEqual([]);
    expect(repairDocument(text)).toBe(text);
  });
});

describe("damage inside containers is mended in place", () => {
  test.each([
    ["list item", doc("- | a | b |", "  |---|", "  | 1 | 2 |"), doc("- | a | b |", "  | --- | --- |", "  | 1 | 2 |")],
    ["quote", doc("> | a | b |", "> |---|", "> | 1 | 2 |"), doc("> | a | b |", "> | --- | --- |", "> | 1 | 2 |")],
  ])("a broken divider row in a %s keeps its prefix", (_name, text, want) => {
    expect(rules(text)).toEqual(["table-broken"]);
    expect(repairDocument(text)).toBe(want);
  });

  test("an extra cell with text still widens the table", () => {
    const text = doc("| a | b |", "|---|---|", "| 1 | 2 | note |   |");
    expect(repairDocument(text)).toBe(doc("| a | b |   |", "|---|--- | --- |", "| 1 | 2 | note |   |"));
  });

  test("leftover footnote markers still go; the writer's bracketed text stays", () => {
    const text = "Growth rose[^1] as noted[^note-2], while [^0-9]+ matches digits[^src].";
    expect(repairDocument(text)).toBe("Growth rose as noted, while [^0-9]+ matches digits.");
    expect(checkDocument(text).footnotes.map((f) => f.label)).toEqual(["1", "note-2", "src"]);
  });

  test("a bracketed class that a definition names is a footnote", () => {
    const text = doc("See [^a-z] here.", "", "[^a-z]: Defined.");
    expect(checkDocument(text).footnotes).toMatchObject([{ label: "a-z", definitionLine: 2 }]);
  });

  test("a Markdown answer holding a code block still gets the longer outer fence", () => {
    const text = doc("Intro", "```markdown", "# Inner", "```json", "{}", "```", "after", "```", "", "```bash", "x", "```");
    expect(rules(text)).toEqual(["fence-nested"]);
  });

  test("an open fence whose plain reading leaves a fence open below is read as nested", () => {
    const text = doc("```js", "a()", "```js", "b()", "```", "c", "```");
    expect(rules(text)).toEqual(["fence-nested"]);
  });
});

test("applyLineEdits lays edits out as splicing them bottom-up would", () => {
  const spliced = (text: string, edits: LineEdit[]) => {
    const lines = text.split("\n");
    const order = edits.map((e, i) => ({ e, i })).sort((a, b) => b.e.start - a.e.start || a.i - b.i);
    for (const { e } of order) lines.splice(e.start, e.end - e.start, ...e.lines);
    return lines.join("\n");
  };
  const edit = fc
    .tuple(fc.integer({ min: 0, max: 9 }), fc.integer({ min: 0, max: 2 }), fc.array(fc.constantFrom("x", "y", ""), { maxLength: 2 }))
    .map(([start, span, lines]): LineEdit => ({ start, end: start + span, lines }));
  fc.assert(
    fc.property(fc.integer({ min: 1, max: 9 }), fc.array(edit, { maxLength: 4 }), (count, edits) => {
      const text = Array.from({ length: count }, (_, i) => `l${i}`).join("\n");
      expect(applyLineEdits(text, edits)).toBe(spliced(text, edits));
    }),
    { numRuns: 500 },
  );
});
