import { describe, expect, it } from "vitest";
import { parseCodeBlock, rebuildCodeBlock } from "@/editor/code-block";
import { highlightRanges, languageOf, spansOf } from "@/editor/code-highlight";

describe("code block parts", () => {
  it.each([
    ["closed fence", "```js\nconst a = 1;\n```", "code", { kind: "fence", indent: "", mark: "```", info: "js", code: "const a = 1;" }],
    ["info with a leading space", "``` python x\nprint()\n```", "code", { kind: "fence", mark: "```", info: "python x", code: "print()" }],
    ["no closing fence", "~~~~\na\nb", "code", { kind: "fence", mark: "~~~~", info: "", code: "a\nb" }],
    ["indented fence keeps its indent", "  ```\n  a\n   b\nc\n  ```", "code", { kind: "fence", indent: "  ", code: "a\n b\nc" }],
    ["front matter", "---\ntitle: x\n...", "frontmatter", { kind: "front", mark: "---", code: "title: x" }],
    ["indented code", "    a\n\n\tb", "code", { kind: "indented", indent: "    ", code: "a\n\nb" }],
    // The parsed kind decides: indented code that looks like a fence or a rule stays indented.
    ["indented code starting with a fence", "    ```\n    x", "code", { kind: "indented", code: "```\nx" }],
    ["indented code starting with a rule", "    ---\n    x", "code", { kind: "indented", code: "---\nx" }],
  ])("%s", (_name, text, kind, want) => {
    expect(parseCodeBlock(text, kind)).toMatchObject(want);
  });

  it.each([
    ["unchanged fence", "```js\nconst a = 1;\n```", "const a = 1;", "js", "```js\nconst a = 1;\n```"],
    ["a four-backtick line lengthens a three-backtick fence to five", "```\nx\n```", "````\nx", "", "`````\n````\nx\n`````"],
    ["tildes ignore backtick fences inside", "~~~md\n```\n~~~", "```\nx\n```", "md", "~~~md\n```\nx\n```\n~~~"],
    ["a missing closing fence is written", "```\na", "a", "", "```\na\n```"],
    ["the info follows the fence directly", "```js\nx\n```", "x", "json", "```json\nx\n```"],
    ["indented: four spaces on non-empty lines only", "    a\n\n    b", "a\n\nb2", "", "    a\n\n    b2"],
    ["front matter closes with ---", "---\na: 1\n...", "a: 2", "", "---\na: 2\n---"],
    ["indented fence indents its code", "  ```\n  a\n  ```", "a\nb", "", "  ```\n  a\n  b\n  ```"],
  ])("rebuild: %s", (_name, text, code, info, want) => {
    const kind = text.startsWith("---") ? "frontmatter" : "code";
    expect(rebuildCodeBlock(parseCodeBlock(text, kind), code, info)).toBe(want);
  });
});

describe("code colouring", () => {
  it("maps highlight.js spans onto the plain text, entities counted once", () => {
    expect(spansOf('<span class="hljs-keyword">const</span> a = <span class="hljs-string">&quot;&lt;&quot;</span>;')).toEqual([
      { from: 0, to: 5, className: "hljs-keyword" },
      { from: 10, to: 13, className: "hljs-string" },
    ]);
  });

  it("knows a language by the info's first word, any case; else no marks", () => {
    expect(languageOf("JS extra")).toBe("js");
    expect(languageOf("no-such-language")).toBeNull();
    expect(highlightRanges("const a = 1;", "")).toEqual([]);
    const marks = highlightRanges('{"a": 1}', "json");
    expect(marks.some((m) => m.className.includes("hljs-attr"))).toBe(true);
  });
});
