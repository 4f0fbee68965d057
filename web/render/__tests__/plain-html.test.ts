// @vitest-environment jsdom
// @vitest-environment-options {"url": "https://app.test/app"}
// Plain markup skips the sanitiser's document: its answer must be the
// sanitiser's own, character for character, and anything outside the plain
// kind must still go through the sanitiser.
import { describe, expect, it } from "vitest";
import commonmark from "commonmark-spec";
import { parseDocument } from "../blocks";
import { plainHtml } from "../plain-html";
import { sanitizeInDom, type MediaPolicy } from "../sanitize";
import { hostileInputs } from "./hostile-inputs";

const off: MediaPolicy = { remoteImages: false, resolveImage: () => null, tone: "light" };

const documents = [
  "# h0\n\n# h1\n",
  "a0\n=\n\na1\n-\n",
  "- [ ] x\n- [x] done\n- [ ] no\n",
  "1. a\n2. b\n\n3. c\n",
  "> q *e* **s** `c` ~~d~~\n>\n> - a\n",
  "a  \nb\\\nc\n\n---\n",
  '## Ünï "cöde" (x) & <y>\n',
  "- a\n\n  b\n\n  - [x] c\n",
  "text with\u00a0nbsp & > < \" ' chars\n",
  "# `code` in *heading*\n",
  "```js\nconst s = 'a' + \"b\" < 1 && f(`x`); // <tag>\n```\n",
  "```\n\nplain\n  indented\n```\n\n    indented code\n",
  "- a\n\n  ```python\n  def f(): return 'x'\n  ```\n\n> ```c++\n> int x;\n> ```\n",
  "```html\n<div class=\"x\">&amp;</div>\n```\n",
  "| a | *b* |\n| --- | --- |\n| 1 | `2` |\n| | x<br>y |\n",
  "| a |\n| - |\n",
  "A [link](https://e.test/a?b=1&c=%20d#e) and [*em* `code`](http://e.test) and <https://e.test/x> www.e.test\n",
  "- [mail](mailto:a@e.test) [rel](a/b) [top](#top) [js](javascript:alert(1)) [t](https://e.test \"title\")\n",
  "| [in](https://e.test/t) | **[b](https://e.test/(x))** |\n|---|---|\n| [c](https://e.test/'q') | d |\n",
  "[a [b](https://e.test/in)](https://e.test/out) and ![img](https://e.test/i.png)\n",
  "[x](https://e.test/url(a)) [y](HTTPS://E.TEST/) [z](https://e.test/\"q\")\n",
  "| a | b |\n|:-|-:|\n| 1 | 2 |\n",
  ...commonmark.tests.map((ex) => ex.markdown.replace(/→/g, "\t")),
  ...hostileInputs.map((h) => h.make(400)),
];

// Hand-written markup at the subset's edges, some inside it and most not.
const edges = [
  '<h1 id="x">a</h1>\n<h2 id="x">b</h2>',
  '<h1 id="constructor">a</h1>',
  '<p id="x">a</p>',
  '<h1 id="a&amp;b">a</h1>',
  "<p>a<p>b</p></p>",
  "<h1>a<h2>b</h2></h1>",
  "<p><ul><li>a</li></ul></p>",
  "<li>a</li>",
  "<ul>words<li>a</li></ul>",
  "<ul><li><li>a</li></li></ul>",
  "<em>a</em>",
  "<p><em>a</strong></p>",
  "<p>a &copy; b &#60; c &lt; d</p>",
  "<p>a\u0000b</p>",
  "<p>a\r\nb</p>",
  "<p>\ud800</p>",
  '<ul class="md-mermaid"><li>a</li></ul>',
  '<ul class="a" class="b"><li>a</li></ul>',
  '<ul><li><input type="checkbox" checked disabled class="task-list-item-checkbox"> a</li></ul>',
  '<ul><li><input type="image" src="http://e.test/x"> a</li></ul>',
  "<ul><li><input> a</li></ul>",
  '<ol start="7"><li>a</li></ol>',
  '<ol start="-1"><li>a</li></ol>',
  '<p style="color:red">a</p>',
  '<p data-tex="1">a</p>',
  '<p onclick="alert(1)">a</p>',
  "<p>a<br/>b</p>",
  "<p>a<br>b</p>",
  "<hr>",
  "<pre>\nx</pre>",
  "<pre>\n<code>x</code></pre>",
  '<pre class="md-code"><code class="hljs">\nx</code></pre>',
  '<pre data-lang="a&quot;b"><code>x</code></pre>',
  '<pre data-x="y"><code>x</code></pre>',
  '<pre><code><span class="hljs-string">&#x27;a&#x27;</span><span>b<span class="c">c</span></span></code></pre>',
  "<p><span>a</span></p>",
  "<p><code><span>a</span></code></p>",
  '<div class="md-table"><table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n</table></div>',
  '<div class="md-table"><table><tr><td>a</td></tr></table></div>',
  "<table><tbody><tr><td>a</td></tr></tbody></table>",
  '<div class="md-table"><table>x<tbody><tr><td>a</td></tr></tbody></table></div>',
  '<div class="md-table"><table>\u00a0<tbody><tr><td>a</td></tr></tbody></table></div>',
  '<div class="md-table"><table><tbody><tr><td><p>a</p></td></tr></tbody></table></div>',
  '<div class="md-mermaid"><table><tbody><tr><td>a</td></tr></tbody></table></div>',
  "<div><p>a</p></div>",
  '<p><a href="https://e.test/a?x=1&amp;y=2">a</a></p>',
  '<p><a href="https://e.test/a?x=1&y=2">a</a></p>',
  '<p><a href="https://e.test/a?x=1&lt;y">a</a></p>',
  '<p><a href="https://e.test">a<a href="https://e.test/2">b</a></a></p>',
  '<p><a>a</a></p>',
  '<p><a href="https://e.test" target="_self">a</a></p>',
  '<a href="https://e.test">a</a>',
  '<ul><li><a href="mailto:a@e.test"><em>a</em></a></li></ul>',
  "<ul><li><div><table></table></div></li></ul>",
  "<p>a</p>",
  "<P>a</P>",
  "<p >a</p >",
  "  <p>a</p>",
  "",
];

function blocksOf(markdown: string): string[] {
  return parseDocument(markdown).blocks.map((b) => b.html);
}

describe("plain markup", () => {
  it("comes back exactly as the sanitiser gives it, wherever the plain path takes it", () => {
    let taken = 0;
    for (const html of [...documents.flatMap(blocksOf), ...edges]) {
      const plain = plainHtml(html);
      if (plain === null) continue;
      taken++;
      expect(plain.html, html).toBe(sanitizeInDom(html, off).html);
    }
    expect(taken).toBeGreaterThan(200);
  });

  it.each([
    ["ATX headings", "# h0\n\n# h1\n"],
    ["setext headings", "a0\n=\n\na1\n=\n"],
    ["task lines", "- [ ] x\n- [x] x\n"],
    ["numbered lists and quotes", "3. a\n4. *b*\n\n> c\n"],
    ["highlighted code blocks", "```js\nconst a = 'x';\n```\n\n```\nplain\n```"],
    ["tables without alignments", "| a | *b* |\n|---|---|\n| `c` | d |"],
    ["web and mail links", "[a](https://e.test/a?b=1&c=2) [*b*](mailto:b@e.test) <http://e.test>"],
  ])("takes %s", (_name, markdown) => {
    for (const html of blocksOf(markdown)) expect(plainHtml(html), html).not.toBeNull();
  });

  it.each([
    ["links within the document", "[a](#b)"],
    ["relative links", "[a](b/c.md)"],
    ["links with titles", "[a](http://e.test \"t\")"],
    ["images", "![a](a.png)"],
    ["raw HTML", "<span onclick=x>a</span>"],
    ["math", "$x$"],
    ["diagrams", "```mermaid\ngraph TD\nA-->B\n```"],
    ["aligned tables", "| a |\n|:-:|\n| b |"],
    ["aligned tables with links", "| a |\n|:-|\n| [b](http://e.test) |"],
  ])("leaves %s to the sanitiser", (_name, markdown) => {
    for (const html of blocksOf(markdown + "\n")) expect(plainHtml(html), html).toBeNull();
  });
});
