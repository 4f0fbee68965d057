import { describe, expect, it } from "vitest";
import fc from "fast-check";
import type { Token } from "markdown-it";
import { djb2, parseDocument, replaceLines, topLevelGroups, type ParsedDocument, type TokenGroup } from "@/render/blocks";
import { parseMarkdown, type RenderEnv } from "@/render/engine";
import { defaultSettings, type ReadingSettings } from "@/render/reading";

const env = (reading: Partial<ReadingSettings> = {}): RenderEnv => ({ reading: { ...defaultSettings, ...reading } });
const parse = (src: string, reading: Partial<ReadingSettings> = {}) => parseDocument(src, env(reading));
const shape = (doc: ParsedDocument) => doc.blocks.map((b) => [b.kind, b.start, b.end]);

describe("keys", () => {
  it("hashes with djb2 over UTF-16 code units in base 36", () => {
    expect(djb2("")).toBe((5381).toString(36));
    expect(djb2("a")).toBe((5381 * 33 + 97).toString(36));
    // Wraps to 32 bits and is read unsigned.
    const long = "\u{1F600}".repeat(50) + "x".repeat(100);
    let h = 5381;
    for (const unit of Array.from({ length: long.length }, (_, i) => long.charCodeAt(i))) h = (h * 33 + unit) % 2 ** 32;
    expect(djb2(long)).toBe(h.toString(36));
  });

  it("builds kind, hash of lines, NUL and HTML, and an occurrence count", () => {
    const doc = parse("Same\n\nSame\n\nOther");
    const [a, b, c] = doc.blocks;
    expect(a.key).toBe(`paragraph-${djb2("Same\0<p>Same</p>\n")}-0`);
    expect(b.key).toBe(a.key.replace(/-0$/, "-1"));
    expect(c.key.endsWith("-0")).toBe(true);
  });

  it("keeps a block's key when other blocks change and changes it with its HTML", () => {
    const before = parse("# Title\n\nBody text\n\nEnd");
    const after = parse("# Title\n\nNew paragraph\n\nBody text\n\nEnd changed");
    expect(after.blocks[2].key).toBe(before.blocks[1].key);
    expect(after.blocks[0].key).toBe(before.blocks[0].key);
    // Same lines, different rendering: the key follows the HTML.
    expect(parse("a\nb").blocks[0].key).not.toBe(parse("a\nb", { preserveLineBreaks: true }).blocks[0].key);
  });
});

describe("parseDocument", () => {
  it("answers one empty line and nothing else for an empty source", () => {
    expect(parse("")).toEqual({ lines: [""], blocks: [], headings: [], links: [], images: [], title: null });
  });

  it("classifies blocks by their first token", () => {
    const src = [
      "---", "a: 1", "---", "# H", "para", "- item", "", "| a |", "|---|", "| 1 |", "", "    code", "",
      "```js", "x", "```", "> quote", "", "<div>", "</div>", "", "***", "$$", "x", "$$", "", "[toc]", "",
      "```Math", "y", "```", "```mermaid", "graph TD", "```", "```flow", "st=>start: S", "```",
    ].join("\n");
    expect(shape(parse(src)).map(([kind]) => kind)).toEqual([
      "frontmatter", "heading", "paragraph", "list", "table", "code", "code", "quote", "html", "rule", "math",
      "toc", "math", "diagram", "diagram",
    ]);
    expect(parse("```mermaid\ngraph TD\n```", { diagrams: false }).blocks[0].kind).toBe("code");
  });

  it("ends a block at its last non-blank line", () => {
    expect(shape(parse("- a\n- b\n\n\nnext"))).toEqual([["list", 0, 2], ["paragraph", 4, 5]]);
    expect(shape(parse("text\n"))).toEqual([["paragraph", 0, 1]]);
  });

  it("turns definitions into their own block and puts footnotes after everything", () => {
    const src = "See [a] and note[^n].\n\n[a]: https://example.com\n\n[^n]: The note with [link](https://x.example).\n";
    const doc = parse(src);
    expect(shape(doc)).toEqual([["paragraph", 0, 1], ["definitions", 2, 5], ["footnotes", 6, 6]]);
    const defs = doc.blocks[1];
    expect(defs.html).toBe(
      '<pre class="md-defs"><code>[a]: https://example.com\n\n[^n]: The note with [link](https://x.example).</code></pre>\n',
    );
    expect(defs.key).toBe(`definitions-${djb2(doc.lines.slice(2, 5).join("\n"))}-0`);
    expect(doc.blocks[2].html).toContain('<section class="footnotes">');
    expect(doc.links.map((l) => l.href)).toEqual(["https://example.com"]);
  });

  it("keeps an unreferenced footnote definition as definitions without a footnotes block", () => {
    expect(shape(parse("Text\n\n[^x]: unused"))).toEqual([["paragraph", 0, 1], ["definitions", 2, 3]]);
  });

  it("numbers footnotes over the whole document in every block", () => {
    const doc = parse("a[^1]\n\nb[^2]\n\n[^1]: one\n[^2]: two");
    expect(doc.blocks[1].html).toContain('href="#fn2"');
  });

  it("lists top-level headings only and picks the title", () => {
    const doc = parse("> # Quoted\n\n## Second level\n\n### Third");
    expect(doc.headings.map((h) => [h.level, h.text, h.line])).toEqual([[2, "Second level", 2], [3, "Third", 4]]);
    expect(doc.title).toBe("Second level");
    expect(doc.blocks[1]).toMatchObject({ kind: "heading", level: 2, text: "Second level" });
    expect(parse("## a\n\n# **Main** title").title).toBe("Main title");
    expect(parse("#Loose", { strict: false }).headings[0]).toMatchObject({ level: 1, text: "Loose" });
  });

  it("lists links and images with the line of their paragraph, cell or heading", () => {
    const src = "# [Head](#x)\n\nline one\nsee https://bare.example and [t *x*](u \"t\")\n\n| ![alt](i.png) |\n|---|\n| [c](d) |";
    const doc = parse(src);
    expect(doc.links).toEqual([
      { href: "#x", text: "Head", line: 0 },
      { href: "https://bare.example", text: "https://bare.example", line: 2 },
      { href: "u", text: "t x", line: 2 },
      { href: "d", text: "c", line: 7 },
    ]);
    expect(doc.images).toEqual([{ src: "i.png", alt: "alt", line: 5 }]);
  });

  it("fills in the preferences when the env has none", () => {
    const e: RenderEnv = {};
    parseDocument("# x", e);
    expect(e.reading).toBeDefined();
    expect(e.toc).toEqual([{ level: 1, slug: "x", text: "x" }]);
  });

  it("keeps invariants for generated documents", () => {
    const pieces = ["# Head", "para *x*", "- a\n- b", "> [!note]\n> q", "```js\nx\n```", "[r]: /u", "[^f]: foot", "ref[^f]",
      "| a |\n|---|\n| 1 |", "$$\nx\n$$", "***", "<div>\nhtml\n</div>", "", "   ", "[toc]", "Same", "Same"];
    fc.assert(
      fc.property(fc.array(fc.constantFrom(...pieces), { maxLength: 12 }), fc.constantFrom("\n", "\n\n"), (parts, sep) => {
        const src = parts.join(sep);
        const doc = parse(src);
        const owners = new Array<number>(doc.lines.length).fill(0);
        for (const b of doc.blocks) for (let l = b.start; l < b.end; l++) owners[l]++;
        doc.lines.forEach((line, i) => expect(owners[i]).toBe(line.trim() === "" ? owners[i] && 1 : 1));
        const keys = doc.blocks.map((b) => b.key);
        expect(new Set(keys).size).toBe(keys.length);
        expect(parse(src).blocks.map((b) => b.key)).toEqual(keys);
      }),
      { numRuns: 150 },
    );
  });
});

describe("replaceLines", () => {
  it.each([
    ["a\nb\nc", 1, 2, "X\nY", "a\nX\nY\nc"],
    ["a\nb\nc", 1, 2, "", "a\nc"],
    ["a\nb\nc", 1, 1, "new", "a\nnew\nb\nc"],
    ["a\nb", 2, 2, "end", "a\nb\nend"],
    ["a\nb\n", 0, 2, "z", "z\n"],
  ])("replaceLines(%j, %i, %i, %j)", (source, start, end, text, want) => {
    expect(replaceLines(source, start, end, text)).toBe(want);
  });
});

describe("details elements", () => {
  it.each([
    ["a list inside", "<details>\n<summary>More</summary>\n\n- one\n- two\n\n</details>\n\nAfter.\n", [["html", 0, 7], ["paragraph", 8, 9]]],
    ["nested details", "<details>\n<summary>A</summary>\n\n<details>\n<summary>B</summary>\n\nx\n\n</details>\n\n</details>\n", [["html", 0, 11]]],
    ["never closed: left as parsed", "<details>\n<summary>A</summary>\n\n- one\n", [["html", 0, 2], ["list", 3, 4]]],
  ])("%s", (_name, source, want) => {
    const got = parseDocument(source).blocks.map((b) => [b.kind, b.start, b.end]);
    expect(got).toEqual(want);
  });

  it("renders the body inside the element", () => {
    const [block] = parseDocument("<details>\n<summary>More</summary>\n\n- one\n\n</details>\n").blocks;
    expect(block.html).toMatch(/<summary>More<\/summary>\n<ul>\n<li>one<\/li>\n<\/ul>\n<\/details>/);
  });
});

// The walk that looks for each box's close from its opener on, group by
// group, to the end of the text when there is none: the grouping that the
// block model must keep, however it finds it.
function walkedGroups(tokens: readonly Token[]): TokenGroup[] {
  const groupEnd = (at: number) => {
    let last = at;
    for (let depth = tokens[at].nesting === 1 ? 1 : 0; depth > 0 && last + 1 < tokens.length; ) depth += tokens[++last].nesting;
    return last;
  };
  const balance = (html: string) => (html.match(/<details[\s>]/gi)?.length ?? 0) - (html.match(/<\/details\s*>/gi)?.length ?? 0);
  const groups: TokenGroup[] = [];
  for (let i = 0; i < tokens.length; ) {
    const last = groupEnd(i);
    let group = { first: i, last, open: false };
    if (tokens[i].type === "html_block" && /^\s*<details[\s>]/i.test(tokens[i].content)) {
      let depth = balance(tokens[i].content);
      let end = last;
      while (depth > 0 && end + 1 < tokens.length) {
        const next = end + 1;
        end = groupEnd(next);
        if (tokens[next].type === "html_block") depth += balance(tokens[next].content);
      }
      group = depth > 0 ? { first: i, last, open: true } : { first: i, last: end, open: false };
    }
    groups.push(group);
    i = group.last + 1;
  }
  return groups;
}

describe("details boxes are grouped as a walk to each box's close groups them", () => {
  const same = (text: string) => {
    const tokens = parseMarkdown(text, env());
    expect([...topLevelGroups(tokens)]).toEqual(walkedGroups(tokens));
  };

  it.each([
    ["openers that never close", "<details>\n\n".repeat(6) + "x\n"],
    ["openers with summaries", "<details><summary>s</summary>\n\n".repeat(4) + "- a\n\ntext\n"],
    ["nested, all closed", "<details>\n\n<details>\n\nx\n\n</details>\n\ny\n\n</details>\n\nafter\n"],
    ["nested, the outer left open", "<details>\n\na\n\n<details>\n\nb\n\n</details>\n\nc\n"],
    ["nested, the inner left open", "<details>\n\n<details>\n\nb\n\n</details>\n\nc\n"],
    ["open, then closed further down", "<details>\n\n<details>\n\na\n\n</details>\n\n<details>\n\nb\n"],
    ["two closes in one block", "<details>\n\n<details>\n\na\n\n</details></details>\n\nafter\n"],
    ["a close in a later opener's block", "<details>\n\nx\n\n</details><details>\n\ny\n\n</details>\n"],
    ["a close before any opener", "</details>\n\n<details>\n\nx\n"],
    ["closes inside a list or a fence", "<details>\n\n- </details>\n\n```\n</details>\n```\n\n</details>\n\nz\n"],
    ["an opener not at the block's start", "<div><details>\n\nx\n\n</details></div>\n\n<details>\n\ny\n"],
    ["upper case and attributes", "<DETAILS open>\n\nx\n\n</Details >\n\n<details class=a>\n\ny\n"],
  ])("%s", (_name, text) => same(text));

  it("on drafts of openers, closes and text", () => {
    const piece = fc.constantFrom("<details>", "<details><summary>s</summary>", "</details>", "</details></details>", "<details></details>", "x", "- a", "```", "> q", "");
    fc.assert(
      fc.property(fc.array(piece, { maxLength: 30 }), (parts) => same(parts.join("\n\n"))),
      { numRuns: 300 },
    );
  });
});
