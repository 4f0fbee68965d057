// @vitest-environment jsdom
// CommonMark 0.31.2 conformance of the engine, and the same examples as a
// corpus for the block model's invariants.
import { describe, expect, it } from "vitest";
import commonmark from "commonmark-spec";
import { markdownEngine, prepareEnv, type RenderEnv } from "@/render/engine";
import { parseDocument, replaceLines } from "@/render/blocks";
import { defaultSettings } from "@/render/reading";
import { normaliseHtml } from "./html-normalise";

interface Example {
  markdown: string;
  html: string;
  section: string;
  number: number;
}

// CommonMark writes tabs as "→" in its examples.
const examples: Example[] = commonmark.tests.map((ex) => ({
  ...ex,
  markdown: ex.markdown.replace(/→/g, "\t"),
  html: ex.html.replace(/→/g, "\t"),
}));

const freshEnv = (): RenderEnv => ({ reading: { ...defaultSettings } });

// Examples whose output differs because of what the engine adds on purpose,
// with the default preferences. Everything else must match CommonMark.
const deviations: Record<number, string> = {
  // Front matter: "---" on the first line opens a front-matter block that runs
  // to the next "---" line (or the end), instead of a thematic break.
  96: "front matter instead of a thematic break and setext heading",
  98: "front matter instead of two thematic breaks",
  // autoLinks (linkify) is on: bare addresses become links, also inside text
  // that CommonMark leaves alone because it is not a valid <autolink>.
  602: "linkify: address inside an invalid autolink (space)",
  608: "linkify: address inside an invalid autolink (leading space)",
  611: "linkify: bare address",
  612: "linkify: bare e-mail address",
};

describe("CommonMark examples through the engine", () => {
  it("has the 652 CommonMark examples", () => {
    expect(examples).toHaveLength(652);
  });

  it("matches CommonMark except for the listed deviations", () => {
    const mismatches: string[] = [];
    const unexpectedMatches: number[] = [];
    for (const ex of examples) {
      const got = normaliseHtml(markdownEngine.render(ex.markdown, prepareEnv(freshEnv())));
      const want = normaliseHtml(ex.html);
      const deviates = Object.prototype.hasOwnProperty.call(deviations, ex.number);
      if (got !== want && !deviates) mismatches.push(`#${ex.number} (${ex.section})\n got: ${got}\nwant: ${want}`);
      if (got === want && deviates) unexpectedMatches.push(ex.number);
    }
    expect(mismatches).toEqual([]);
    // A deviation that no longer happens must leave the list.
    expect(unexpectedMatches).toEqual([]);
  });

  it("normaliser still tells different structures apart", () => {
    expect(normaliseHtml("<p><em>a</em></p>")).not.toBe(normaliseHtml("<p><strong>a</strong></p>"));
    expect(normaliseHtml("<p>a b</p>")).not.toBe(normaliseHtml("<p>a  c</p>"));
    expect(normaliseHtml('<a href="x">y</a>')).not.toBe(normaliseHtml('<a href="z">y</a>'));
    expect(normaliseHtml("<pre><code>a\n b</code></pre>")).not.toBe(normaliseHtml("<pre><code>a b</code></pre>"));
    expect(normaliseHtml('<pre class="md-code md-code-wrap"><code class="hljs">x</code></pre>\n')).toBe(
      normaliseHtml('<pre><code class="language-js">x</code></pre>'),
    );
  });
});

describe("block model invariants over the CommonMark examples", () => {
  it("covers every non-blank line exactly once, sorts blocks and keeps keys stable and unique", () => {
    const problems: string[] = [];
    for (const ex of examples) {
      const source = ex.markdown;
      const first = parseDocument(source, freshEnv());
      const second = parseDocument(source, freshEnv());
      const owners = new Array<number>(first.lines.length).fill(0);
      for (const block of first.blocks) {
        if (block.kind === "footnotes") continue;
        if (block.end <= block.start) problems.push(`#${ex.number}: empty block ${block.key}`);
        for (let line = block.start; line < block.end; line++) owners[line]++;
      }
      first.lines.forEach((line, i) => {
        const want = line.trim() === "" ? [0, 1] : [1];
        if (!want.includes(owners[i])) problems.push(`#${ex.number}: line ${i} is in ${owners[i]} blocks`);
      });
      for (let i = 1; i < first.blocks.length; i++) {
        if (first.blocks[i].start < first.blocks[i - 1].start) problems.push(`#${ex.number}: blocks out of order`);
      }
      const keys = first.blocks.map((b) => b.key);
      if (new Set(keys).size !== keys.length) problems.push(`#${ex.number}: duplicate keys`);
      if (keys.join() !== second.blocks.map((b) => b.key).join()) problems.push(`#${ex.number}: keys differ between parses`);
      for (const block of first.blocks) {
        if (block.kind === "footnotes") continue;
        const own = first.lines.slice(block.start, block.end).join("\n");
        if (replaceLines(source, block.start, block.end, own) !== source) {
          problems.push(`#${ex.number}: replaceLines of ${block.key} changes the source`);
        }
      }
    }
    expect(problems).toEqual([]);
  });
});
