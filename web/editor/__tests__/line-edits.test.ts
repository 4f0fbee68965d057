import { describe, expect, it } from "vitest";
import {
  emptySpaceAction,
  endInsertionLine,
  focusTarget,
  insertionLine,
  leaveTarget,
  planCommit,
  planJoin,
  restartLine,
  shiftedLine,
  toggleTask,
  type CommitEdit,
  type LineBlock,
} from "../line-edits";
import { chooseEditor } from "../choose-editor";

const lines = (...l: string[]) => l.join("\n");
function blockEdit(source: string, start: number, end: number): CommitEdit {
  const origin = source.split("\n").slice(start, end).join("\n");
  return { start, end, origin, initial: origin, keep: false };
}
const insertion = (line: number, initial = "", keep = false): CommitEdit => ({
  start: line,
  end: line,
  origin: "",
  initial,
  keep,
});

describe("planCommit", () => {
  const three = lines("Alpha  ", "", "* odd  marker", "", "Gamma");

  it("writes nothing for an unchanged block, even with trailing line breaks added", () => {
    expect(planCommit(three, blockEdit(three, 2, 3), "* odd  marker")).toBeNull();
    expect(planCommit(three, blockEdit(three, 2, 3), "* odd  marker\n\n")).toBeNull();
  });

  it("replaces only the edited lines and keeps the blank lines around them", () => {
    const result = planCommit(three, blockEdit(three, 2, 3), "* new\n* two");
    expect(result).toEqual({ source: lines("Alpha  ", "", "* new", "* two", "", "Gamma"), delta: 1 });
  });

  it("deleting a whole block also removes one following blank line", () => {
    expect(planCommit(three, blockEdit(three, 2, 3), "")).toEqual({ source: lines("Alpha  ", "", "Gamma"), delta: -2 });
    // The last block has no blank line after it: only its own lines go.
    const r = planCommit(three, blockEdit(three, 4, 5), "");
    expect(r?.source).toBe(lines("Alpha  ", "", "* odd  marker", ""));
  });

  it.each([
    ["at the blank line between two paragraphs", lines("A", "", "B"), 1, lines("A", "", "Hi", "", "B"), 2],
    ["right after a paragraph line", lines("A", "B"), 1, lines("A", "", "Hi", "", "B"), 3],
    ["at the top of the document", lines("A"), 0, lines("Hi", "", "A"), 2],
    ["after the last line", lines("A"), 1, lines("A", "", "Hi"), 2],
    ["into an empty document", "", 0, "Hi\n", 1],
    ["at the empty last line of a text ending with a break", "A\n", 1, "A\n\nHi\n", 2],
  ])("an insertion %s is separated by exactly the blank lines needed", (_n, source, line, expected, delta) => {
    expect(planCommit(source, insertion(line), "Hi")).toEqual({ source: expected, delta });
  });

  it.each([
    ["left empty", insertion(1), ""],
    ["only white space", insertion(1), "  \n\n"],
    ["from a menu without keep, unchanged", insertion(1, "| a |\n| - |\n"), "| a |\n| - |"],
  ])("an insertion %s writes nothing", (_n, edit, pending) => {
    expect(planCommit(lines("A", "", "B"), edit, pending)).toBeNull();
  });

  it("an unchanged insertion with keep is written", () => {
    expect(planCommit(lines("A", "", "B"), insertion(1, "---", true), "---")?.source).toBe(lines("A", "", "---", "", "B"));
  });
});

describe("insertions and front matter", () => {
  const source = lines("---", "title: x", "---", "# Head");
  const blocks: LineBlock[] = [
    { kind: "frontmatter", start: 0, end: 3 },
    { kind: "heading", start: 3, end: 4 },
  ];

  it("an insertion asked for above or inside front matter goes right after it", () => {
    expect(insertionLine(blocks, 0)).toBe(3);
    expect(insertionLine(blocks, 2)).toBe(3);
    expect(insertionLine(blocks, 3)).toBe(3);
    expect(insertionLine([{ kind: "paragraph", start: 0, end: 1 }], 0)).toBe(0);
  });

  it("and the written text leaves the front matter intact", () => {
    const r = planCommit(source, insertion(insertionLine(blocks, 0)), "Intro");
    expect(r?.source).toBe(lines("---", "title: x", "---", "", "Intro", "", "# Head"));
  });

  it("end-of-document insertion line", () => {
    expect(endInsertionLine("A\nB")).toBe(2);
    expect(endInsertionLine("A\nB\n")).toBe(2);
    expect(endInsertionLine("")).toBe(0);
  });
});

describe("toggleTask", () => {
  it("toggles the n-th task line, not the n-th line", () => {
    const src = lines("- plain", "- [ ] one", "- [x] two");
    expect(toggleTask(src, 0, 3, 1)).toBe(lines("- plain", "- [ ] one", "- [ ] two"));
    expect(toggleTask(src, 0, 3, 0)).toBe(lines("- plain", "- [x] one", "- [x] two"));
  });

  it.each([
    ["X and x become a space", "1. [X] done", "1. [ ] done"],
    ["ordered lists with ) and indentation", "   2) [ ] todo", "   2) [x] todo"],
  ])("%s", (_n, line, expected) => {
    expect(toggleTask(line, 0, 1, 0)).toBe(expected);
  });

  it("skips lines that only look like task items", () => {
    const src = lines(
      "- [x](https://example.com) a link",
      "- [ ]",
      "- item",
      "  ```",
      "  - [ ] inside a fence",
      "  ```",
      "- [ ] real",
    );
    expect(toggleTask(src, 0, 7, 0)).toBe(src.replace("- [ ] real", "- [x] real"));
    expect(toggleTask(src, 0, 7, 1)).toBeNull();
  });

  it("looks only inside the block's lines", () => {
    const src = lines("- [ ] a", "", "- [ ] b");
    expect(toggleTask(src, 2, 3, 0)).toBe(lines("- [ ] a", "", "- [x] b"));
    expect(toggleTask(src, 2, 3, 1)).toBeNull();
  });
});

describe("moving between blocks", () => {
  const blocks: LineBlock[] = [
    { kind: "heading", start: 0, end: 1 },
    { kind: "definitions", start: 2, end: 3 },
    { kind: "paragraph", start: 4, end: 6 },
    { kind: "code", start: 7, end: 10 },
    { kind: "footnotes", start: 11, end: 11 },
  ];

  it.each([
    [{ start: 4, end: 6 }, -1, 0],
    [{ start: 4, end: 6 }, 1, 7],
    [{ start: 7, end: 10 }, 1, null],
    [{ start: 0, end: 1 }, -1, null],
    [{ start: 3, end: 3 }, -1, 0],
    [{ start: 3, end: 3 }, 1, 4],
  ] as const)("from %j in direction %i the target starts at %s", (edit, dir, start) => {
    expect(leaveTarget(blocks, edit, dir)?.start ?? null).toBe(start);
  });

  it.each([
    [5, 4],
    [6, 7],
    [3, 4],
    [99, 11],
  ])("a focus request for line %i lands on the block at %i", (line, start) => {
    expect(focusTarget(blocks, line)?.start).toBe(start);
  });

  it("a pressed block below the committed edit shifts by the delta", () => {
    expect(shiftedLine(7, 6, 2)).toBe(9);
    expect(shiftedLine(0, 4, 2)).toBe(0);
  });

  it("a restart accounts for the line break a commit puts before an insertion", () => {
    expect(restartLine(lines("A", "B"), { start: 1, end: 1 }, 2)).toBe(4);
    expect(restartLine(lines("A", "", "B"), { start: 2, end: 2 }, 2)).toBe(4);
    expect(restartLine(lines("A", "", "B"), { start: 2, end: 3 }, 1)).toBe(3);
  });
});

describe("planJoin", () => {
  const prose = (b: LineBlock, text: string) => chooseEditor(b.kind, text, true) === "prose";

  it("appends the first line to the previous paragraph with no space and drops the gap", () => {
    const src = lines("First line", "end", "", "Second", "more");
    const blocks = [
      { kind: "paragraph", start: 0, end: 2 },
      { kind: "paragraph", start: 3, end: 5 },
    ];
    expect(planJoin(src, blocks, { start: 3, end: 5 }, "Second\nmore", prose)).toEqual({
      type: "join",
      source: lines("First line", "endSecond", "more"),
      open: { start: 0, end: 3, kind: "paragraph", caret: "First line\nend".length },
    });
  });

  it("after a rule the paragraph takes the rule's place", () => {
    const src = lines("---", "", "Text");
    const blocks = [
      { kind: "rule", start: 0, end: 1 },
      { kind: "paragraph", start: 2, end: 3 },
    ];
    expect(planJoin(src, blocks, { start: 2, end: 3 }, "Text", prose)).toEqual({
      type: "join",
      source: "Text",
      open: { start: 0, end: 1, kind: "paragraph", caret: 0 },
    });
  });

  it("an empty insertion after a rule removes the rule and opens nothing", () => {
    const src = lines("A", "", "---", "");
    const blocks = [
      { kind: "paragraph", start: 0, end: 1 },
      { kind: "rule", start: 2, end: 3 },
    ];
    const plan = planJoin(src, blocks, { start: 3, end: 3 }, "", prose);
    expect(plan).toEqual({ type: "join", source: lines("A", "", ""), open: null });
  });

  it.each([
    ["no previous block", [], "x", "decline"],
    ["a code block before, with text", [{ kind: "code", start: 0, end: 3 }], "x", "decline"],
    ["a code block before, empty editor", [{ kind: "code", start: 0, end: 3 }], "\n", "leave-up"],
  ])("%s → %s", (_n, blocks, pending, type) => {
    const src = lines("```", "x", "```", "", "");
    expect(planJoin(src, blocks as LineBlock[], { start: 4, end: 4 }, pending, prose).type).toBe(type);
  });
});

describe("emptySpaceAction", () => {
  const b = (kind: string, start: number, end: number, top: number, bottom: number) => ({
    block: { kind, start, end },
    top,
    bottom,
  });
  const isProse = (block: LineBlock) => block.kind === "paragraph";
  const placed = [b("paragraph", 0, 1, 100, 120), b("code", 2, 5, 140, 200), b("paragraph", 6, 7, 220, 240)];

  const summary = (action: ReturnType<typeof emptySpaceAction<LineBlock>>) =>
    action === null
      ? "nothing"
      : action.type === "open"
        ? `open ${action.block.start} at ${action.caret}`
        : action.type === "insert"
          ? `insert at ${action.line}`
          : "insert at end";

  it.each([
    ["on a prose block", 110, "open 0 at point"],
    ["on a code block", 150, "nothing"],
    ["between blocks", 130, "insert at 1"],
    ["above a prose first block", 50, "open 0 at start"],
    ["below the last block", 300, "insert at end"],
  ])("%s", (_n, y, expected) => {
    expect(summary(emptySpaceAction(placed, y, isProse))).toBe(expected);
  });

  it("above a first block that is not prose inserts at line 0", () => {
    expect(emptySpaceAction(placed.slice(1), 50, isProse)).toEqual({ type: "insert", line: 0 });
  });
});

describe("chooseEditor", () => {
  it.each([
    ["table", "| a | b |\n| - | - |\n| 1 | 2 |", "table"],
    ["table", "| not a table", "prose"],
    ["frontmatter", "---\na: 1\n---", "code"],
    ["code", "```js\nx\n```", "code"],
    ["html", "<details>\n<summary>S</summary>\nbody\n</details>", "details"],
    ["html", "<div>x</div>", "figure"],
    ["math", "$$\nx\n$$", "figure"],
    ["diagram", "```mermaid\ngraph TD\n```", "figure"],
    ["paragraph", "  ![alt](img.png \"t\")  ", "image"],
    ["paragraph", "<https://example.com/a>", "embed"],
    ["paragraph", "HTTPS://example.com", "prose"],
    ["paragraph", "see https://example.com", "prose"],
    ["heading", "# H", "prose"],
  ])("%s %j → %s", (kind, text, expected) => {
    expect(chooseEditor(kind, text, true)).toBe(expected);
  });

  it("bare links open as prose when previews are off", () => {
    expect(chooseEditor("paragraph", "https://example.com", false)).toBe("prose");
  });
});
