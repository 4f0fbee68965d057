// @vitest-environment jsdom
// @vitest-environment-options {"url": "https://app.test/app"}
import { describe, expect, it } from "vitest";
import { parseDocument } from "@/render/blocks";
import { sanitizeHtml } from "@/render/sanitize";
import type { MediaPolicy } from "@/render/media";
import { htmlText } from "@/editor/page-text";
import { blockText } from "@/editor/find-page";
import { runAll } from "@/editor/find-source";
import { pageSearchSteps, releaseText, runSliced, type FindBlock } from "@/editor/find-text";

const policy: MediaPolicy = { remoteImages: false, resolveImage: () => null, tone: "light" };

/** The element the canvas draws for a block, made from the same HTML. */
function drawn(html: string): HTMLElement {
  const box = document.createElement("div");
  box.className = "tq-block";
  box.innerHTML = html;
  return box;
}

/** Each shown block of `source` as find reads it, with its sanitised HTML. */
function rendered(source: string): (FindBlock & { html: string })[] {
  return parseDocument(source)
    .blocks.filter((b) => b.kind !== "definitions")
    .map((b) => ({ start: b.start, key: b.key, kind: b.kind, html: sanitizeHtml(b.html, policy) }));
}

const SAMPLE = [
  "# Title with `code` and *stress*",
  "See [the docs](https://docs.example/x) and a **bold** word; `npm` now.",
  "a \\* b, AT&amp;T, 5 &lt; 6, non&nbsp;breaking, &#x41;&#66;.",
  "Inline $E=mc^2$ and a formula:\n\n$$\n\\alpha + \\beta\n$$",
  "```js\n\nconst x = 1; // leading blank line\n```",
  "    indented code\n    second line",
  "| a | b |\n| - | - |\n| **1** | [two](http://x) |",
  "- [ ] task\n- [x] done\n  1. nested",
  "> [!NOTE]\n> A callout with *text*.",
  "> quoted\n> > deeper",
  "Remote ![an image](https://example.com/i.png) here.",
  "<details>\n<summary>More</summary>\n\nHidden *words* inside.\n\n</details>",
  '<div hidden>secret</div>\n\n<span title="a &amp; b">tagged</span>',
  "<!-- a comment -->\nAfter the comment.",
  "```mermaid\ngraph TD\n  A --> B\n```",
  "Text with a note.[^n]\n\n[^n]: The note *itself*.",
  "Line one  \nline two\\\nline three",
  "Emoji :smile: and ==marked== and H~2~O.",
  "***",
  "<pre>\n\nkept</pre>",
].join("\n\n");

describe("a block's page text from its HTML", () => {
  it("equals the text of the drawn block, block by block", () => {
    const blocks = rendered(SAMPLE);
    expect(blocks.length).toBeGreaterThan(15);
    for (const b of blocks) expect(htmlText(b.html), b.html).toBe(blockText(drawn(b.html)).text);
  });

  it.each([
    ["a code block's leading newline", "<pre><code>\nx</code></pre>"],
    ["a pre's first newline, dropped by the parser", "<pre>\n\nkept</pre>"],
    ["references", "AT&amp;T &lt;b&gt; &#65;&#x42; a&nbsp;b &unknown; &amp &ampx &amp;x"],
    ["drawings and formula sources", '<p>a<svg><text>in svg</text><path d="M0"/></svg>b<span class="katex"><span class="katex-mathml"><math><mi>x</mi></math></span><span class="katex-html" aria-hidden="true">x</span></span></p>'],
    ["buttons, tool rows, labels, media stand-ins", '<p>a<button>Copy</button><div class="tq-tools">tools</div><span class="tq-label">L</span><span class="md-blocked">img</span>b</p>'],
    ["hidden and comments", "<p>a<!-- c --><span hidden>h</span>b</p>"],
    ["diagrams waiting and drawn", '<div class="md-mermaid"><pre>src</pre></div><div class="md-mermaid" data-rendered="">done</div><div class="md-mermaid" data-failed="">failed</div>'],
    ["void and nested elements", "<ul><li>one<br>two<img alt=x></li><li><p>three</p></li></ul>"],
    ["carriage returns", "a\r\nb\rc"],
    ["a class among others, quoted or not", "<p class='x tq-tools'>no</p><p class=x>yes</p>"],
  ])("%s", (_name, html) => {
    expect(htmlText(html)).toBe(blockText(drawn(html)).text);
  });
});

describe("counting on the page", () => {
  const count = (source: string, query: string) => {
    const blocks = rendered(source);
    return runAll(pageSearchSteps(blocks, (b) => (b as FindBlock & { html: string }).html, query)).at.length;
  };

  it.each([
    ["a link's text with the words around it", "See [the docs](https://docs.example/x).", "see the docs", 1],
    ["a phrase across bold", "A **bold** word", "bold word", 1],
    ["a phrase across inline code", "`npm` now", "npm now", 1],
    ["an escaped character", "a \\* b", "a * b", 1],
    ["a character reference", "AT&amp;T", "at&t", 1],
    ["a link's address is not on the page", "[text](https://x.example/hidden)", "hidden", 0],
    ["a formula's TeX source is not on the page", "$\\alpha$", "alpha", 0],
    ["a fence's language is not on the page", "```python\nprint()\n```", "python", 0],
    ["no overlaps", "aaaa", "aa", 2],
    ["not across blocks", "end\n\nstart", "endstart", 0],
    ["a footnote's text", "x[^a]\n\n[^a]: The note.", "the note", 1],
  ])("%s", (_name, source, query, want) => {
    expect(count(source, query)).toBe(want);
  });

  it("in slices answers what a search at once answers, block by block", async () => {
    const source = Array.from({ length: 400 }, (_, i) => `Para ${i} with **a word** and [word](http://word/${i}).`).join("\n\n");
    const blocks = rendered(source);
    const html = (b: FindBlock) => (b as FindBlock & { html: string }).html;
    const whole = runAll(pageSearchSteps(blocks, html, "Word"));
    releaseText();
    let pauses = 0;
    const steps = pageSearchSteps(blocks, html, "Word");
    const counting = (function* () {
      for (let r = steps.next(); ; r = steps.next()) {
        if (r.done) return r.value;
        pauses++;
        yield;
      }
    })();
    const sliced = await new Promise<typeof whole>((done) => runSliced(counting, done, 0));
    expect(pauses).toBeGreaterThan(10);
    expect([...sliced.at]).toEqual([...whole.at]);
    // Two per paragraph, each in its own block, in order.
    expect([...whole.at]).toEqual(blocks.flatMap((_, i) => [i, i]));
  });
});
