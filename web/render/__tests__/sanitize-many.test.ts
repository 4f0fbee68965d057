// @vitest-environment jsdom
// @vitest-environment-options {"url": "https://app.test/app"}
import { beforeEach, describe, expect, it } from "vitest";
import commonmark from "commonmark-spec";
import { parseDocument, type Block } from "../blocks";
import { defaultSettings } from "../reading";
import { renderCache } from "../render-cache";
import { sanitizeHtml, sanitizeHtmlMany } from "../sanitize";
import type { MediaPolicy } from "../media";
import { sampleReport } from "@/library/sample-report";

const resolveLocal = (src: string): string | null => (src === "gone.png" ? null : `tolvane-asset://localhost/docs/${src}`);
const off: MediaPolicy = { remoteImages: false, resolveImage: resolveLocal, tone: "light" };
const on: MediaPolicy = { ...off, remoteImages: true };

const EXTRAS = [
  "# Location\n\n## Cookie\n\nSee [top](#location) and [^1].\n\n[^1]: A note.\n",
  "[TOC]\n\n# One\n\n## Two :smile:\n\n- [ ] open\n- [x] done\n  - [ ] nested\n",
  "![here](a.png) ![gone](gone.png) ![far](https://e.test/a.png)\n\n| a | b |\n|---|:-:|\n| `x` | $y^2$ |\n",
  "$$\n\\int_0^1 x\\,dx\n$$\n\n> [!NOTE]\n> Callout with **bold** and a <https://e.test> link.\n\n```js\nconst a = '<b>';\n```\n",
  "---\ntitle: Front\n---\n\nText after front matter with ~~strike~~ and ==mark==.\n",
];

// Raw HTML that leaves elements open: parsed in one document with the next
// block, it would swallow or restyle it.
const OPEN_RAW = [
  "<b>bold left open\n\n| after | the bold |\n|:--|---|\n| x | y |\n\n<a href=\"https://e.test\">link left open\n\n```js\nnext();\n```\n\nA [link](n.md) after\n",
  "<div>\n\nunclosed box\n\n# Heading after\n\n<table><tr><td>cell\n\nplain\n",
  "Inline <i>italic left open and <span style=\"color:red\">red\n\nthen **strong**\n\n</div>\n\nstray close\n",
];

function blocksOf(texts: readonly string[]): Block[] {
  return texts.flatMap((t) => parseDocument(t, { reading: { ...defaultSettings } }).blocks);
}

function inBatches(blocks: readonly Block[], size: number, policy: MediaPolicy, balanced = (b: Block) => !b.raw): string[] {
  const out: string[] = [];
  for (let i = 0; i < blocks.length; i += size) {
    out.push(...sanitizeHtmlMany(blocks.slice(i, i + size).map((b) => ({ html: b.html, balanced: balanced(b) })), policy));
  }
  return out;
}

const corpus = [...commonmark.tests.map((ex) => ex.markdown.replace(/→/g, "\t")), sampleReport, ...EXTRAS];

describe("sanitizeHtmlMany", () => {
  beforeEach(() => renderCache.clear());

  it.each([
    ["remote content off", off],
    ["remote content on", on],
  ])("answers, block for block, what sanitizeHtml answers alone (%s)", (_name, policy) => {
    const blocks = blocksOf(corpus);
    const alone = blocks.map((b) => sanitizeHtml(b.html, policy));
    for (const size of [2, 7, 48]) expect(inBatches(blocks, size, policy)).toEqual(alone);
  });

  it("keeps the document's raw HTML out of the shared parse, which would change what follows it", () => {
    const blocks = blocksOf(OPEN_RAW);
    expect(blocks.filter((b) => b.raw).length).toBeGreaterThan(3);
    expect(blocks.some((b) => !b.raw)).toBe(true);
    const alone = blocks.map((b) => sanitizeHtml(b.html, off));
    for (const size of [2, 16]) expect(inBatches(blocks, size, off)).toEqual(alone);
    // Parsed together regardless, the open elements reach the blocks after them.
    expect(inBatches(blocks, 2, off, () => true)).not.toEqual(alone);
  });

  it("marks task boxes as the engine's own markup, not raw HTML", () => {
    const [list] = blocksOf(["- [ ] a\n- [x] b\n"]);
    expect(list.html).toContain("checkbox");
    expect(list.raw).toBeUndefined();
  });

  it("remembers each keyed answer and answers from the cache next time", () => {
    const blocks = blocksOf([sampleReport]).filter((b) => !b.html.includes("md-mermaid"));
    const items = blocks.map((b, i) => ({ html: b.html, key: `k${i}`, balanced: !b.raw }));
    const first = sanitizeHtmlMany(items, off);
    items.forEach((it, i) => expect(renderCache.get(it.key)).toBe(first[i]));
    const again = sanitizeHtmlMany(items.map((it) => ({ ...it, html: "<p>changed</p>" })), off);
    expect(again).toEqual(first);
  });
});
