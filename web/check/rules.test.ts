import { describe, expect, test } from "vitest";
import { repairDocument } from "./repair";
import { appendCells, appendSameCells, applyLineEdits, checkDocument, countPhrase, removeRanges, type CheckIssue } from "./rules";

const doc = (...lines: string[]) => lines.join("\n");
const rules = (text: string) => checkDocument(text).issues.map((i) => i.rule);
const only = (text: string, rule: string): CheckIssue => {
  const found = checkDocument(text).issues.filter((i) => i.rule === rule);
  expect(found).toHaveLength(1);
  return found[0];
};
const fixed = (text: string, issue: CheckIssue) => applyLineEdits(text, issue.fix.edits);

test("an empty text has no findings", () => {
  expect(checkDocument("")).toEqual({ issues: [], footnotes: [], stray: [] });
});

test("countPhrase", () => {
  expect(countPhrase(1, "row is", "rows are")).toBe("1 row is");
  expect(countPhrase(0, "cell", "cells")).toBe("0 cells");
  expect(countPhrase(12, "cell", "cells")).toBe("12 cells");
});

test("applyLineEdits works bottom-up, applying equal starts in their given order", () => {
  const text = doc("a", "b", "c");
  expect(
    applyLineEdits(text, [
      { start: 0, end: 1, lines: ["A"] },
      { start: 3, end: 3, lines: ["x"] },
      { start: 3, end: 3, lines: ["y"] },
      { start: 1, end: 2, lines: [] },
    ]),
  ).toBe(doc("A", "c", "y", "x"));
});

describe("removeRanges", () => {
  test.each([
    ["rose 12% 【4†source】.", [[9, 19]], "rose 12%."],
    ["end [^9] of", [[4, 8]], "end of"],
    ["end [^9]x", [[4, 8]], "end x"],
    ["a 【1】 【2】.", [[2, 5], [6, 9]], "a."],
    ["ab【1】cd", [[2, 5], [3, 4]], "abcd"],
    ["x [ab] c", [[2, 5], [3, 6]], "x c"],
  ])("%j", (line, ranges, out) => {
    expect(removeRanges(line, ranges as [number, number][])).toBe(out);
  });
});

test.each([
  ["| a | b", [" "], "| a | b |   |"],
  ["| a | b |  ", [" "], "| a | b |   |"],
  ["| a \\|", ["---"], "| a \\| | --- |"],
  ["|", [" ", " "], "| |   |   |"],
])("appendCells %j", (row, cells, out) => {
  expect(appendCells(row, cells)).toBe(out);
  if (cells.every((c) => c === cells[0])) expect(appendSameCells(row, cells[0], cells.length)).toBe(out);
});

test("a divider row of thousands of cells under a two-cell header is rebuilt from its first two cells", () => {
  const divider = `|:--|--:${"|---".repeat(20_000)}`;
  const issue = checkDocument(`| a | b |\n${divider}\n| 1 | 2 |\n`).issues.find((i) => i.rule === "table-broken")!;
  expect(issue.fix.edits[0].lines).toEqual(["| :-- | --: |"]);
});

describe("fences", () => {
  test("a markdown wrapper is removed line by line and its inside is checked", () => {
    const text = doc("", "```markdown", "# Title", "", "| a | b | c |", "|:--|--:|", "", "```", "");
    const issues = checkDocument(text).issues;
    expect(issues.map((i) => i.rule)).toEqual(["fence-wrapper", "table-broken"]);
    expect(issues[0]).toMatchObject({
      id: "fence-wrapper:1:0",
      line: 1,
      count: 1,
      title: "The whole document is inside a code fence",
      fix: { label: "Remove the wrapping fence", edits: [{ start: 7, end: 8, lines: [] }, { start: 1, end: 2, lines: [] }] },
    });
    expect(issues[1].fix.edits).toEqual([{ start: 5, end: 6, lines: ["| :-- | --: | --- |"] }]);
  });

  test.each([
    ["no info with a heading", doc("```", "# A", "text", "```"), ["fence-wrapper"]],
    ["no info without a heading", doc("```", "text", "```"), []],
    ["bash", doc("```bash", "# A", "```"), []],
    ["text before", doc("intro", "```markdown", "# A", "```"), []],
    ["text after", doc("```md", "# A", "```", "outro"), []],
    ["info with a backtick is no fence", doc("```js`", "code"), []],
  ])("wrapper: %s", (_, text, expected) => {
    expect(rules(text)).toEqual(expected);
  });

  test("a nested block lengthens both outer fences and keeps their info", () => {
    const text = doc("Intro", "```markdown", "# A", "```json", "{}", "```", "more", "```", "after");
    const issue = only(text, "fence-nested");
    expect(issue).toMatchObject({
      line: 1,
      title: "A code block inside a code block ends it early",
      detail:
        "The block that opens on line 2 contains another fenced block with the same backticks, so it closes at the inner block and the rest spills out as text. Lengthening the outer fence to 4 keeps the inner block inside it.",
      fix: { label: "Use 4 backticks on the outer fence" },
    });
    expect(fixed(text, issue)).toBe(doc("Intro", "````markdown", "# A", "```json", "{}", "```", "more", "````", "after"));
    // The same block at the very start of a document that ends with it is a wrapper.
    expect(rules(doc("```markdown", "# A", "```json", "{}", "```", "more", "```"))).toEqual(["fence-wrapper"]);
  });

  test("tilde blocks and longer inner runs", () => {
    const text = doc("x", "~~~md", "~~~~~ js", "a", "~~~~~", "~~~");
    const issue = only(text, "fence-nested");
    expect(issue.fix.label).toBe("Use 6 tildes on the outer fence");
    expect(fixed(text, issue)).toBe(doc("x", "~~~~~~md", "~~~~~ js", "a", "~~~~~", "~~~~~~"));
  });

  test.each([
    ["a shorter run does not close", doc("````", "a", "```", "b"), 4, "````", "Close the code block after line 4"],
    ["before the next heading", doc("```bash", "ls", "", "## Next", "text"), 2, "```", "Close the code block after line 2"],
    ["markdown runs to the end", doc("```markdown", "ls", "", "## Next", "text", ""), 5, "```", "Close the code block after line 5"],
    ["inside a quote", doc("> ```", "> code"), 2, "> ```", "Close the code block after line 2"],
  ])("unclosed: %s", (_, text, at, line, label) => {
    const issue = only(text, "fence-unclosed");
    expect(issue.title).toBe("A code block is never closed");
    expect(issue.detail).toBe("The fence that opens on line 1 has no closing fence, so everything after it is treated as code.");
    expect(issue.fix).toEqual({ label, edits: [{ start: at, end: at, lines: [line] }] });
  });

  test.each([
    ["a quote ends at a blank line", doc("> ```", "> a", "", "bbb"), 2, "> ```"],
    ["a list item ends at the next item", doc("- ```", "  code", "- next [^1]"), 2, "  ```"],
    ["a numbered item", doc("10. ~~~", "    code", "", "text"), 2, "    ~~~"],
  ])("an unclosed fence ends with its container: %s", (_, text, at, line) => {
    expect(checkDocument(text).issues.map((i) => [i.rule, i.fix.edits])).toEqual([
      ["fence-unclosed", [{ start: at, end: at, lines: [line] }]],
      ...(text.includes("[^1]") ? [["citation-undefined", expect.anything()]] : []),
    ]);
  });

  test("a fence opened on a list marker line is closed by its indented close", () => {
    expect(rules(doc("- a", "- ```", "  b", "", "", "  ```", "- c"))).toEqual([]);
  });

  test("everything after an unclosed fence counts as code", () => {
    expect(rules(doc("```bash", "ls", "", "## Next", "see [^1] 【1†a】 ![x](sandbox:/a.png)"))).toEqual(["fence-unclosed"]);
  });
});

describe("tables", () => {
  test("extra cells widen the header and the divider", () => {
    const text = doc("| a | b | c |", "|---|---|---|", "| 1 | 2 | 3 | 4 |", "| 1 | 2 | 3 |");
    const issue = only(text, "table-extra-cells");
    expect(issue).toMatchObject({
      line: 2,
      count: 1,
      severity: "warn",
      title: "1 row has more cells than the table has columns",
      detail:
        "The table has 3 columns. Cells past the last column are dropped when the table is rendered (line 3). Adding 1 column to the header makes them visible so you can decide where they belong.",
      fix: { label: "Add 1 column to the header" },
    });
    expect(fixed(text, issue)).toBe(doc("| a | b | c |   |", "|---|---|--- | --- |", "| 1 | 2 | 3 | 4 |", "| 1 | 2 | 3 |"));
  });

  // A backslash after a row's last pipe is a stray line break, not a cell:
  // the renderer drops it, and a column for it would show only the backslash.
  test.each([
    ["a stray backslash after the last pipe", "| 1 | 2 |\\", []],
    ["a stray backslash after a space", "| 1 | 2 | \\", []],
    ["a backslash between pipes is a cell", "| 1 | 2 | \\ |", ["table-extra-cells"]],
    ["two backslashes are text", "| 1 | 2 |\\\\", ["table-extra-cells"]],
    ["a cell with text before the stray", "| 1 | 2 | 3 |\\", ["table-extra-cells"]],
  ])("%s", (_name, row, want) => {
    const text = doc("| a | b |", "|---|---|", row, "| 1 | 2 |");
    expect(rules(text)).toEqual(want);
  });

  test("a row with a stray backslash widens the table by its cells with text only", () => {
    const text = doc("| a | b |", "|---|---|", "| 1 | 2 | 3 |\\");
    expect(repairDocument(text)).toBe(doc("| a | b |   |", "|---|--- | --- |", "| 1 | 2 | 3 |\\"));
  });

  test("short rows are padded when at most half the body is short", () => {
    const text = doc("| a | b | c |", "|---|---|---|", "| 1 |", "| 1 | 2 | 3 |", "| 1 | 2 | 3 |");
    const issue = only(text, "table-short-rows");
    expect(issue).toMatchObject({
      line: 2,
      title: "1 row is missing cells",
      detail:
        "The table has 3 columns; line 3 has fewer. They render with empty cells at the end. Padding the rows makes the source match what is shown.",
    });
    expect(fixed(text, issue)).toBe(doc("| a | b | c |", "|---|---|---|", "| 1 |   |   |", "| 1 | 2 | 3 |", "| 1 | 2 | 3 |"));
    expect(rules(doc("| a | b | c |", "|---|---|---|", "| 1 |", "| 1 |", "| 1 | 2 | 3 |"))).toEqual([]);
  });

  test.each(["- a | b | c", "> a | b | c", "## a | b | c", "1. a | b | c", "    a | b | c", "<td>a | b | c</td>"])(
    "a line that opens another block ends the body: %j",
    (line) => {
      expect(rules(doc("| a | b |", "|---|---|", "| 1 | 2 |", line))).toEqual([]);
    },
  );

  test("the broken-table detail counts cells", () => {
    const issue = only(doc("a | b", "|---|"), "table-broken");
    expect(issue.detail).toBe(
      "The header has 2 cells but the divider row under it has 1. They must match for the table to be recognised.",
    );
  });
});

describe("images", () => {
  test.each([
    ["![chart](sandbox:/mnt/data/chart.png)", "sandbox:/mnt/data/chart.png", []],
    ["See ![x]() here", "(no file)", ["See  here"]],
    ["![x](<ATTACHMENT:a b>)", null, null],
    ["![x](File-Service://f \"t\")", "File-Service://f", []],
  ])("%j", (line, named, after) => {
    const found = checkDocument(line).issues.filter((i) => i.rule === "image-sandbox");
    if (named === null) return expect(found).toEqual([]);
    expect(found).toHaveLength(1);
    expect(found[0].detail).toBe(
      `“${named}” points to a file in the assistant’s sandbox. It was never part of the Markdown, so it will be blank in the PDF.`,
    );
    expect(found[0].fix.edits).toEqual([{ start: 0, end: 1, lines: after }]);
  });

  test("two images on one line give two fixes, each removing its own", () => {
    const text = "a ![1](sandbox:/a) b ![2](sandbox:/b) c";
    const issues = checkDocument(text).issues;
    expect(issues.map((i) => i.fix.edits[0].lines[0])).toEqual(["a  b ![2](sandbox:/b) c", "a ![1](sandbox:/a) b  c"]);
    expect(issues.map((i) => i.id)).toEqual(["image-sandbox:0:0", "image-sandbox:0:1"]);
  });

  test("a real image and an image in a code span stay", () => {
    expect(rules("![a](pic.png) `![b](sandbox:/x)`")).toEqual([]);
  });
});

describe("citation markers", () => {
  test.each([
    ["rose 12% 【4†source】.", "rose 12%.", ["【4†source】"]],
    ["a【12:3†L1-L9】 b", "a b", ["【12:3†L1-L9】"]],
    ["see 【3】 here", "see here", ["【3】"]],
    ["x\uE200cite\uE202turn0search1\uE201 y", "x y", ["\uE200cite\uE202turn0search1\uE201"]],
    ["fact:contentReference[oaicite:2]{index=2} next", "fact next", [":contentReference[oaicite:2]{index=2}"]],
    ["fact citeturn0search1turn1news2.", "fact.", ["citeturn0search1turn1news2"]],
    // The cite run inside the brackets is one marker removed once.
    ["a 【citeturn0search3】 b", "a b", ["【citeturn0search3】", "citeturn0search3"]],
  ])("%j", (line, after, tokens) => {
    const result = checkDocument(line);
    expect(result.stray.map((s) => s.token)).toEqual(tokens);
    const issue = only(line, "citation-stray");
    expect(issue.fix.edits).toEqual([{ start: 0, end: 1, lines: [after] }]);
  });

  test.each([
    "注意【重要】事項",
    "【注】本文",
    "the list (see 【Chapter 3】)",
    "`【4†source】` in code",
    "excite turn1a1",
    "[oaicite:x]",
  ])("the writer's own text stays: %j", (line) => {
    expect(checkDocument(line).stray).toEqual([]);
  });

  test("title and detail", () => {
    const issue = only(doc("a 【1†s】 b 【2†s】", "c 【3】"), "citation-stray");
    expect(issue).toMatchObject({
      line: 0,
      count: 3,
      title: "3 leftover citation markers",
      detail:
        "Markers such as 【1†s】 are placeholders from the chat window. They do not link to anything here. Removing them leaves the sentences and every real link untouched.",
    });
  });
});

describe("footnotes", () => {
  test("entries in order of first reference, with definitions", () => {
    const text = doc("a [^b] c [^a] [^b]", "", "[^a]: Source A", "[^b]:", "[^a]: second");
    expect(checkDocument(text)).toEqual({
      issues: [],
      stray: [],
      footnotes: [
        { label: "b", line: 0, definition: "", definitionLine: 3, references: 2 },
        { label: "a", line: 0, definition: "Source A", definitionLine: 2, references: 1 },
      ],
    });
  });

  test("unresolved references are reported and removed", () => {
    const text = doc("end [^9] of [^x]", "more [^9]x", "", "`[^7]` code");
    const issue = only(text, "citation-undefined");
    expect(issue).toMatchObject({
      line: 0,
      count: 3,
      title: "2 footnotes have no source",
      detail:
        "[^9], [^x] are cited in the text but never defined. Add the source yourself, or remove the markers. Nothing is filled in for you.",
      fix: { label: "Remove the unresolved markers" },
    });
    expect(fixed(text, issue)).toBe(doc("end of", "more x", "", "`[^7]` code"));
    expect(only("a [^1]", "citation-undefined").detail.startsWith("[^1] is cited")).toBe(true);
  });

  test.each([
    ["in a block quote", doc("text [^1]", "", "> [^1]: quoted source")],
    ["in a list item", doc("text [^1]", "", "- item", "", "    [^1]: indented source")],
    ["as a list item", doc("text [^1]", "", "1. [^1]: source")],
    ["in a nested quote list", doc("text [^1]", "", "> - > [^1]: source")],
    ["after a lazy quote line", doc("text [^n]", "", "> a", "[^n]: source")],
    ["inside an indented fence in a list", doc("text [^2]", "", "- item", "", "  ~~~", "  ~~~", "  [^2]: x")],
  ])("a definition %s resolves its references", (_, text) => {
    expect(rules(text)).not.toContain("citation-undefined");
    expect(checkDocument(text).footnotes[0].definition).not.toBeNull();
  });

  test.each([
    ["indented code", doc("para", "", "    code [^1]")],
    ["raw HTML", doc("<div>", "see [^1]", "</div>")],
    ["front matter", doc("---", "title: Notes [^1]", "---", "", "Text")],
  ])("references the engine shows literally stay: %s", (_, text) => {
    expect(rules(text)).toEqual([]);
    expect(checkDocument(text).footnotes).toEqual([
      { label: "1", line: expect.any(Number), definition: null, definitionLine: null, references: 1 },
    ]);
  });

  test("a reference next to a literal block is still removed", () => {
    expect(applyLineEdits("<br>\n\nlost [^1] ref", only("<br>\n\nlost [^1] ref", "citation-undefined").fix.edits)).toBe(
      "<br>\n\nlost ref",
    );
  });
});

describe("tracking tags", () => {
  test.each([
    ["[a](https://x.com/?utm_source=Copilot&ref=x)", "[a](https://x.com/?ref=x)"],
    ["<https://x.com/p?a=1&utm_source=chatgpt.com>", "<https://x.com/p?a=1>"],
    ["https://x.com/?utm_source=openai#top", "https://x.com/#top"],
    ["https://x.com/?a=1&utm_source=perplexity.ai&b=2 ok", "https://x.com/?a=1&b=2 ok"],
    ["`https://x.com/?utm_source=copilot&y=1`", "`https://x.com/?y=1`"],
    // In HTML the separator is written "&amp;": it goes with the tag, and the next parameter keeps its name.
    ['<a href="https://x.com/queue-report?utm_source=openai&amp;lang=en">q</a>', '<a href="https://x.com/queue-report?lang=en">q</a>'],
    ['<a href="https://x.com/tariffs?region=north&amp;utm_source=perplexity">t</a>', '<a href="https://x.com/tariffs?region=north">t</a>'],
    ['<a href="https://x.com/?a=1&amp;utm_source=claude.ai&amp;b=2">x</a>', '<a href="https://x.com/?a=1&amp;b=2">x</a>'],
    ['<img src="https://x.com/i.png?utm_source=gemini&amp;w=2&amp;utm_source=copilot">', '<img src="https://x.com/i.png?w=2">'],
    ["[a](https://x.com/?utm_source=openai&amp;utm_source=claude)", "[a](https://x.com/?utm_source=claude)"],
  ])("%j", (line, after) => {
    const issue = only(line, "link-tracking");
    expect(issue.fix.edits).toEqual([{ start: 0, end: 1, lines: [after] }]);
  });

  test.each([
    "https://x.com/?utm_source=copilots",
    "https://x.com/?utm_source=chatgpt",
    "`https://x.com/?utm_source=claude`",
    "https://x.com/?UTM_SOURCE=claude",
    "https://x.com/?utm_source=newsletter",
    "https://x.com/?a=1&AMP;utm_source=claude",
    "https://x.com/?a=1;utm_source=claude",
  ])("no tag: %j", (line) => {
    expect(rules(line)).toEqual([]);
  });

  test("title counts tags", () => {
    const issue = only(doc("a ?utm_source=claude.ai b &utm_source=gemini", "", "?utm_source=claude"), "link-tracking");
    expect(issue).toMatchObject({ line: 0, count: 3, title: "3 links carry an assistant tracking tag" });
  });
});

test("issues are ordered by severity, then line, then recording order", () => {
  const text = doc(
    "see ?utm_source=claude", // info, line 0
    "x 【1†a】", // warn, line 1
    "| a | b |",
    "|---|",
    "![i](sandbox:/x)", // error, line 4
  );
  expect(checkDocument(text).issues.map((i) => i.id)).toEqual([
    "table-broken:2:0",
    "image-sandbox:4:1",
    "citation-stray:1:2",
    "link-tracking:0:3",
  ]);
});

describe("long adversarial lines finish (a backtracking scan would time out)", () => {
  test.each(["![a](", "|---", "[^", "【", "\uE200", "`", "``x", " ", "![", "[oaicite:1", "?utm_source=claude"])(
    "%j repeated",
    (unit) => {
      const line = unit.repeat(Math.ceil(100_000 / unit.length));
      for (const text of [line, `| a |\n${line}`, `${line}\n${line}x`]) {
        expect(() => checkDocument(text)).not.toThrow();
        expect(() => repairDocument(text)).not.toThrow();
      }
    },
  );
});
