// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { resetDiagrams } from "@/render/diagrams";
import { disarmBody, escapeTitle, EXPORT_POLICY, standalonePage } from "../export/standalone-page";
import { cleanForOffice } from "../rich/clean";
import { imageDataUrl, sniffImage } from "../rich/image-bytes";
import { lightDiagramSvg } from "../rich/images";

const bytes = (...parts: (number[] | string)[]) =>
  new Uint8Array(parts.flatMap((p) => (typeof p === "string" ? Array.from(p, (c) => c.charCodeAt(0)) : p)));

describe("image bytes", () => {
  it.each<[string, Uint8Array, string | null]>([
    ["png", bytes([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0]), "image/png"],
    ["jpeg", bytes([0xff, 0xd8, 0xff, 0xe0]), "image/jpeg"],
    ["gif", bytes("GIF89a", [1, 0]), "image/gif"],
    ["webp", bytes("RIFF", [0, 0, 0, 0], "WEBPVP8 "), "image/webp"],
    ["a text file named .png", bytes("hello, this is not a picture"), null],
    ["an svg (can carry script)", bytes('<svg xmlns="http://www.w3.org/2000/svg"><script>x</script></svg>'), null],
    ["a private key", bytes("-----BEGIN OPENSSH PRIVATE KEY-----"), null],
    ["empty", bytes(), null],
  ])("%s", (_name, data, type) => {
    expect(sniffImage(data)).toBe(type);
    expect(imageDataUrl(data)?.startsWith(`data:${type};base64,`) ?? null).toBe(type ? true : null);
  });
});

describe("standalone page", () => {
  it("escapes the title, inlines the stylesheet and forbids scripts and every fetch but pictures", () => {
    expect(escapeTitle("R&D <draft> \"q\"")).toBe('R&amp;D &lt;draft> "q"');
    const page = standalonePage("Plan & <x>", "<p>Body</p>");
    const lines = page.split("\n");
    expect(lines.slice(0, 7)).toEqual([
      "<!doctype html>",
      '<html lang="en">',
      "<head>",
      '<meta charset="utf-8">',
      `<meta http-equiv="Content-Security-Policy" content="${EXPORT_POLICY}">`,
      '<meta name="viewport" content="width=device-width, initial-scale=1">',
      "<title>Plan &amp; &lt;x></title>",
    ]);
    expect(page.endsWith("</html>\n")).toBe(true);
    expect(EXPORT_POLICY).toBe("default-src 'none'; img-src data: https: http:; style-src 'unsafe-inline'; font-src data:");
  });

  it.each<[string, string, string]>([
    ["scripts and frames go", '<p>a</p><script>alert(1)</script><iframe src="https://x.test"></iframe>', "<p>a</p>"],
    ["event attributes go", '<p onclick="x()">a</p>', "<p>a</p>"],
    ["remote images keep their address", '<img src="https://x.test/a.png" alt="a">', '<img src="https://x.test/a.png" alt="a">'],
    ["links stay, javascript links go", '<a href="https://x.test">x</a><a href="javascript:alert(1)">y</a>', '<a href="https://x.test">x</a><a>y</a>'],
    ["a javascript link behind a tab goes", '<a href="java&#9;script:alert(1)">y</a>', "<a>y</a>"],
    ["data pictures stay", '<img src="data:image/png;base64,AA==">', '<img src="data:image/png;base64,AA==">'],
    ["svg links to the network go", '<svg><image href="https://x.test/a.png"></image></svg>', "<svg><image></image></svg>"],
    ["a poster behind a control character goes", '<video poster="&#1;http://x.test/a.png"></video>', "<video></video>"],
    ["a scheme-relative image goes", '<img src="//x.test/a.png" alt="a">', '<img alt="a">'],
  ])("%s", (_name, html, expected) => {
    const root = document.createElement("div");
    root.innerHTML = html;
    disarmBody(root);
    expect(root.innerHTML).toBe(expected);
  });
});

describe("clean-up for office programs", () => {
  const clean = (html: string) => {
    const article = document.createElement("article");
    article.innerHTML = html;
    cleanForOffice(article);
    return article.innerHTML;
  };
  it.each([
    ["task lists", '<ul class="contains-task-list"><li class="task-list-item"><input class="task-list-item-checkbox" type="checkbox" checked>done</li><li><input class="task-list-item-checkbox" type="checkbox">todo</li></ul>',
      '<ul style="list-style-type:none;padding-left:0"><li>☑ done</li><li>☐ todo</li></ul>'],
    ["math as its TeX", '<p><span class="katex"><math><semantics><mi>x</mi><annotation encoding="application/x-tex">x^2</annotation></semantics></math></span></p>',
      '<p><code style="font-family:Menlo, Consolas, \'Courier New\', monospace">x^2</code></p>'],
    ["cell alignment", '<div class="md-table"><table><tr><td style="text-align:right">1</td><td>2</td></tr></table></div>',
      '<table style="border-collapse:collapse" border="1" cellspacing="0" cellpadding="6"><tbody><tr><td style="border:1px solid #a8a8a8;padding:6px 10px;text-align:right;vertical-align:top">1</td><td style="border:1px solid #a8a8a8;padding:6px 10px;text-align:left;vertical-align:top">2</td></tr></tbody></table>'],
    ["footnotes", '<p>a<sup class="footnote-ref"><a href="#fn1" id="r1">1</a></sup></p><a class="footnote-backref" href="#r1">↩</a>', "<p>a<sup>1</sup></p>"],
    ["blocked images", '<span class="md-blocked" data-blocked="remote" data-src="https://x.test/a.png" data-alt="Logo"></span><span class="md-blocked" data-blocked="missing" data-alt="Plan"></span>',
      '<img data-remote="https://x.test/a.png" alt="Logo">Plan'],
  ])("%s", (_name, html, expected) => {
    expect(clean(html)).toBe(expected);
  });
});

describe("drawings leaving the drawing frame", () => {
  afterEach(() => resetDiagrams());

  it("are cleaned before a copy or export puts them in the page", async () => {
    // What the library answers for an actor with an icon property: a picture
    // of the named address, with a style sheet and a link beside it.
    const drawn =
      '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 50"><style>.a{fill:url(http://h.test/x02.png)}</style>' +
      '<image href="http://h.test/x01.png" width="10" height="10"></image><script>alert(1)</script>' +
      '<rect class="a" width="5" height="5" onload="alert(2)"></rect><text>Alice</text></svg>';
    resetDiagrams(async () => ({ initialize() {}, parse: async () => true, render: async () => ({ svg: drawn }) }));
    const svg = (await lightDiagramSvg("sequenceDiagram\n  Alice->>Bob: Hi")) ?? "";
    expect(svg).toContain("Alice");
    expect(svg).not.toMatch(/h\.test|<script|onload/);
  });
});
