// @vitest-environment jsdom
// @vitest-environment-options {"url": "https://app.test/app"}
// Blocks are cleaned in one reused document instead of DOMPurify's new
// document per call; the answer must stay the same, node for node.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import fc from "fast-check";
import commonmark from "commonmark-spec";
import { purifyHtml, purifyHtmlByString } from "../sanitize";
import { markdownEngine, prepareEnv } from "../engine";
import { defaultSettings } from "../reading";

function html(frag: DocumentFragment | null): string | null {
  if (!frag) return null;
  const box = frag.ownerDocument.createElement("div");
  box.appendChild(frag);
  return box.innerHTML;
}

const same = (input: string) => expect(html(purifyHtml(input)), input).toBe(html(purifyHtmlByString(input)));

// Every HTML-looking string the sanitiser's own tests feed it.
const ownInputs = Array.from(
  fs.readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), "sanitize.test.ts"), "utf8").matchAll(/`([^`]*<[^`]*)`|"([^"\n]*<[^"\n]*)"/g),
  (m) => m[1] ?? m[2],
);

const hostile = [
  "",
  "   \n\t<p>lead</p>",
  "\r\n<p>cr</p>",
  "plain text",
  "<p>a</p><script>alert(1)</script>",
  "<script>alert(1)</script><p>after</p>",
  `<img src=x onerror="alert(1)"><a href="javascript:alert(1)">j</a><a href=" JaVaScRiPt:alert(1)">k</a>`,
  `<a href="#h%C3%A9llo" name="n">x</a><h2 id="constructor">c</h2><a id="submit">s</a>`,
  `<svg onload=alert(1)><use href="#a"/><a xlink:href="javascript:alert(1)"><text>t</text></a><foreignObject><p>f</p></foreignObject></svg>`,
  `<math><mi xlink:href="javascript:alert(1)">x</mi><mtext><table><mglyph><style><img src=x onerror=alert(1)>`,
  `<svg></p><style><a id="</style><img src=1 onerror=alert(1)>">`,
  "<p><b><i>unbalanced</b> tags</p></i></div><li>loose",
  "<p><table><tr><td>quirks table in p</td></tr></table>",
  "<template><script>alert(1)</script><p>in template</p></template><p>out</p>",
  "<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\">n</p></noscript>",
  "<noscript><p>hi</p></noscript>after",
  "<!-- plain comment --><p>x</p><!-- <img src=x onerror=alert(1)> -->",
  "<!--><p>empty comment</p>",
  "<?xml-stylesheet href='x'?><p>pi</p>",
  "<meta http-equiv=refresh content=0>  <title>t</title>text after head",
  "<link rel=stylesheet href=x.css>\n<style>p{}</style><p>body</p>",
  "<base href=http://e.test/><p>x</p>",
  "<html lang=x><head><script>1</script></head><body onload=alert(1) class=b><p>doc</p></body></html>",
  "<p>x</p></body></html><!--after--> tail",
  "<body><body onload=alert(1)><p>second body</p>",
  "<frameset><frame src=x></frameset>",
  "<p>x</p><frameset><frame src=x></frameset>",
  "<!DOCTYPE html><p><table><tr><td>no quirks</td></tr></table>",
  "<!-- c --><!doctype html><p>d</p>",
  "<iframe src=\"https://e.test\" srcdoc=\"<script>1</script>\" allowfullscreen></iframe>",
  "<form action=/x><input name=q><button formaction=/y>go</button></form>",
  "<select><option>a</option></select><textarea><script>1</script></textarea>",
  "<object data=x.swf><embed src=x></object>",
  "<img srcset=\"a 1x\" src=\"file:///etc/x.png\" ping=x><video poster=\"file:///p.png\"><source src=\"file:///v.mp4\"></video>",
  "<label for=x>l</label><div for=x patchsrc=y>p</div>",
  "<p style=\"position:fixed;top:0;background:url(http://e.test/x)\">s</p><span data-tex style=\"color:red\">m</span>",
  "<div data-blocked=\"1\">look-alike</div>",
  "<form><input name=attributes><input name=removeChild></form>",
  "<xmp><script>1</script></xmp><plaintext><p>rest",
  "<table><caption>c<td>d</table><tr><td>loose row",
  "<ruby>a<rt>b</ruby><selectedcontent></selectedcontent>",
  "<a href=x><a href=y>nested</a></a>",
  "<custom-el is=\"x\" onclick=1>c</custom-el><div is=x>d</div>",
  "<svg><style>@import url(http://e.test);</style><desc><p>x</p></desc></svg>",
  "<math><annotation-xml encoding=\"text/html\"><p>x</p></annotation-xml></math>",
];

// HTML the engine writes for every CommonMark example, raw HTML blocks included.
function engineHtml(): string[] {
  return commonmark.tests.map((ex: { markdown: string }) =>
    markdownEngine.render(ex.markdown.replace(/→/g, "\t"), prepareEnv({ reading: { ...defaultSettings } })),
  );
}

describe("cleaning a block in the reused document", () => {
  it.each(ownInputs.map((s) => [s]))("matches DOMPurify's own path for the sanitiser test input %s", same);
  it.each(hostile.map((s) => [s]))("matches DOMPurify's own path for %s", same);

  it("matches DOMPurify's own path on the HTML of every CommonMark example", () => {
    for (const input of engineHtml()) same(input);
  });

  it("matches DOMPurify's own path on random mixes of hostile pieces", () => {
    const piece = fc.constantFrom(...hostile, "<", ">", "</", "<p", " onclick=1", "\"", "'", "<svg>", "<math>", "<table>", "<td>", "</table>", "<template>", "</template>", "<!--", "-->", "\n", "  ", "x");
    fc.assert(fc.property(fc.array(piece, { maxLength: 12 }), (parts) => {
      same(parts.join(""));
    }), { numRuns: 2000 });
  });

  it("leaves nothing from one block in the next", () => {
    expect(html(purifyHtml("<meta charset=x><p>one</p>"))).toBe("<p>one</p>");
    expect(html(purifyHtml("<p>two</p>"))).toBe("<p>two</p>");
  });
});
