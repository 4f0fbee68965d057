// @vitest-environment jsdom
// @vitest-environment-options {"url": "https://app.test/app"}
import { beforeEach, describe, expect, it } from "vitest";
import { sanitizeHtml, sanitizeSvg } from "../sanitize";
import { mediaPlaceholder, type MediaPolicy } from "../media";
import { renderCache } from "../render-cache";
import { diagramMark, diagramsIdle, diagramVersion, resetDiagrams } from "../diagrams";
import { renderTex } from "../engine";

const resolveLocal = (src: string): string | null =>
  !src || src.startsWith("blob:") || src === "gone.png" ? null : `tolvane-asset://localhost/docs/${src}`;
const off: MediaPolicy = { remoteImages: false, resolveImage: resolveLocal, tone: "light" };
const on: MediaPolicy = { ...off, remoteImages: true };

function dom(html: string): HTMLElement {
  const box = document.createElement("div");
  box.innerHTML = html;
  return box;
}

describe("sanitizeHtml: what never reaches the page", () => {
  it.each([
    ["script", `<p>a</p><script>alert(1)</script>`, "script"],
    ["form with button", `<form action="/x"><button>Go</button><input name="q"></form>`, "form, button"],
    ["style element", `<style>p{color:red}</style>`, "style"],
    ["object/embed", `<object data="x.swf"></object><embed src="x.swf">`, "object, embed"],
    ["link/meta/base", `<link rel="stylesheet" href="x.css"><meta http-equiv="refresh" content="0;url=http://e.test"><base href="http://e.test/">`, "link, meta, base"],
    ["select/textarea", `<select><option>a</option></select><textarea>t</textarea>`, "select, textarea"],
  ])("%s is removed", (_name, html, selector) => {
    expect(dom(sanitizeHtml(html, off)).querySelector(selector)).toBeNull();
  });

  it("keeps an image but drops its handler and forbidden attributes", () => {
    const box = dom(sanitizeHtml(`<img src="a.png" alt="A" onerror="alert(1)" srcset="http://e.test/x 2x" width="10">`, off));
    const img = box.querySelector("img")!;
    expect(img.getAttribute("onerror")).toBeNull();
    expect(img.getAttribute("srcset")).toBeNull();
    expect(img.getAttribute("width")).toBeNull();
    expect(img.getAttribute("src")).toBe("tolvane-asset://localhost/docs/a.png");
    expect(img.getAttribute("data-src")).toBe("a.png");
  });

  it("keeps heading and footnote anchors whose ids clash with document properties", () => {
    const box = dom(sanitizeHtml(`<h2 id="location">L</h2><a id="cookie" name="title" href="#x">f</a><a name="forms">n</a>`, off));
    expect(box.querySelector("h2")!.id).toBe("location");
    expect(box.querySelectorAll("a")[0].getAttribute("id")).toBe("cookie");
    expect(box.querySelectorAll("a")[0].getAttribute("name")).toBe("title");
    expect(box.querySelectorAll("a")[1].getAttribute("id")).toBe("forms");
  });
});

describe("sanitizeHtml: a document's own styles", () => {
  const styleOf = (html: string, selector: string) => dom(sanitizeHtml(html, off)).querySelector(selector)?.getAttribute("style") ?? null;

  it.each([
    // A transparent, absolutely placed, huge span over a paragraph, holding a remote image.
    ["overlay", `<span style="position:absolute;top:0;left:0;opacity:0;font-size:400px;z-index:9"><img src="http://e.test/a.png"></span>`],
    ["shifted", `<span style="position:relative;top:-120px;transform:translateY(-5em);translate:0 -3em">x</span>`],
    ["pulled over", `<span style="margin-top:-200px;margin-left:-3em;float:left">x</span>`],
    ["see-through", `<span style="color:transparent;background-color:rgba(0,0,0,0);visibility:hidden;filter:opacity(0)">x</span>`],
    ["see-through by hex or mix", `<span style="color:#0000;background-color:#ffffff00">x</span>`],
    ["tiny", `<span style="font-size:0;">x</span>`],
    ["clipped or masked", `<span style="clip-path:inset(50%);mask-image:linear-gradient(transparent,transparent);pointer-events:none;inset:0">x</span>`],
    ["indirect", `<span style="color:var(--page-bg);margin-top:calc(0px - 9em)">x</span>`],
  ])("%s: nothing that overlays, shifts or hides stays", (_name, html) => {
    const style = styleOf(html, "span") ?? "";
    expect(style).not.toMatch(/(^|; )(position|top|left|opacity|z-index|transform|translate|visibility|filter|clip|mask|pointer-events|inset)\b/);
    expect(style).not.toMatch(/margin-[a-z]+: -|transparent|rgba|var\(|calc\(|font-size: 0/);
  });

  it("keeps styles that colour, size and space content in its place", () => {
    const style = styleOf(`<span style="color:#c00;background-color:yellow;font-weight:bold;font-size:20px;text-align:right;margin-left:1em;width:50%;border-top:1px solid red">x</span>`, "span");
    for (const part of ["color: rgb(204, 0, 0)", "background-color: yellow", "font-weight: bold", "font-size: 20px", "text-align: right", "margin-left: 1em", "width: 50%", "border-top"])
      expect(style).toContain(part);
  });

  it("keeps the engine's math layout but no look-alike of it written in a document", () => {
    const math = dom(sanitizeHtml(renderTex("x^2", false), off));
    expect(math.querySelector(".katex [style*='top']") ?? math.querySelector(".katex [style*='vertical-align']")).not.toBeNull();
    expect(math.querySelector("[data-tex]")).toBeNull();
    const forged = `<span data-tex="0123" class="katex"><span style="position:absolute;top:0;opacity:0">x</span></span>`;
    expect(styleOf(forged, ".katex span")).toBeNull();
  });
});

describe("sanitizeHtml: media policy", () => {
  it("replaces a remote image with a placeholder naming it, or loads it without referrer", () => {
    const blocked = dom(sanitizeHtml(`<img src="https://e.test/cat.png" alt="A cat">`, off));
    const ph = blocked.querySelector(".md-blocked")!;
    expect(ph.getAttribute("data-blocked")).toBe("remote");
    expect(ph.querySelector("b")!.textContent).toBe("Remote image not loaded");
    expect(ph.querySelector("span")!.textContent).toBe("A cat · https://e.test/cat.png");
    expect(ph.hasAttribute("data-media")).toBe(false);

    const allowed = dom(sanitizeHtml(`<img src="HTTPS://e.test/cat.png">`, on)).querySelector("img")!;
    expect(allowed.getAttribute("referrerpolicy")).toBe("no-referrer");
  });

  it.each([
    ["data image stays", `<img src="data:image/png;base64,AAAA">`, "img", null],
    ["file address reaches the resolver", `<img src="file:///docs/a.png">`, 'img[src="tolvane-asset://localhost/docs/file:///docs/a.png"]', null],
    ["blob address is not found", `<img src="blob:https://app.test/1" alt="">`, ".md-blocked", "Image not found"],
    ["unresolvable file is not found", `<img src="gone.png" alt="x">`, ".md-blocked", "Image not found"],
    ["remote video via source", `<video title="Clip"><source src="https://e.test/v.mp4"></video>`, ".md-blocked", "Remote video not loaded"],
    ["remote audio", `<audio src="http://e.test/a.mp3"></audio>`, ".md-blocked", "Remote audio not loaded"],
    ["remote frame", `<iframe src="https://e.test/"></iframe>`, ".md-blocked", "Remote page not loaded"],
    ["remote poster", `<video src="v.mp4" poster="https://e.test/p.png"></video>`, ".md-blocked", "Remote video not loaded"],
    ["missing local video", `<video src="gone.png"></video>`, ".md-blocked", "Video not found"],
    ["remote image with a tab in its scheme", `<img src="ht&#9;tp://e.test/a.png">`, ".md-blocked[data-blocked=remote]", "Remote image not loaded"],
    ["remote image behind a control character", `<img src="&#x01;http://e.test/b.png">`, ".md-blocked[data-blocked=remote]", "Remote image not loaded"],
    ["remote frame behind a line break", `<iframe src="&#10;https://e.test/"></iframe>`, ".md-blocked", "Remote page not loaded"],
    ["remote poster with a tab", `<video src="v.mp4" poster="ht&#9;tps://e.test/p.png"></video>`, ".md-blocked", "Remote video not loaded"],
  ])("%s", (_name, html, selector, message) => {
    const el = dom(sanitizeHtml(html, off)).querySelector(selector);
    expect(el).not.toBeNull();
    if (message) expect(el!.querySelector("b")!.textContent).toBe(message);
  });

  it("gives the video placeholder its title as detail and its kind", () => {
    const ph = dom(sanitizeHtml(`<video title="Clip"><source src="https://e.test/v.mp4"></video>`, off)).querySelector(".md-blocked")!;
    expect(ph.getAttribute("data-media")).toBe("video");
    expect(ph.querySelector("span")!.textContent).toBe("Clip · https://e.test/v.mp4");
  });

  it.each([
    ["http frame is fully restricted", `<iframe src="http://e.test/"></iframe>`, ""],
    ["https frame keeps its own origin", `<iframe src="https://e.test/"></iframe>`, "allow-scripts allow-same-origin allow-presentation"],
    ["https frame of the page's own origin loses it", `<iframe src="https://app.test/x"></iframe>`, "allow-scripts allow-presentation"],
  ])("%s", (_name, html, sandbox) => {
    const frame = dom(sanitizeHtml(html, on)).querySelector("iframe")!;
    expect(frame.getAttribute("sandbox")).toBe(sandbox);
    expect(frame.getAttribute("loading")).toBe("lazy");
  });

  it("resolves local media sources and adds controls", () => {
    const v = dom(sanitizeHtml(`<video><source src="clip.mp4"></video>`, off)).querySelector("video")!;
    expect(v.querySelector("source")!.getAttribute("src")).toBe("tolvane-asset://localhost/docs/clip.mp4");
    expect(v.hasAttribute("controls")).toBe(true);
    expect(v.getAttribute("preload")).toBe("metadata");
  });

  it("blocks the indirect fetches with remote content off", () => {
    const html = [
      `<p style="background:url(http://e.test/a.png)">a</p>`,
      `<p style="background-image: \\75 rl(http://e.test/b.png)">b</p>`,
      `<p style="background:image-set('http://e.test/c.png' 1x)">c</p>`,
      `<table background="http://e.test/t.png"><tr><td background="http://e.test/d.png">x</td></tr></table>`,
      `<input type="image" src="http://e.test/i.png">`,
      `<svg><image href="http://e.test/s.png"></image><filter><feImage href="http://e.test/f.png"></feImage></filter></svg>`,
      `<svg><rect fill="url(https://e.test/f)" mask="url( 'http://e.test/m')"></rect><rect id="own" fill="url(#g)"></rect></svg>`,
      `<p style="color: red">kept</p>`,
    ].join("");
    const out = sanitizeHtml(html, off);
    expect(out).not.toMatch(/e\.test/);
    expect(dom(out).querySelector('p[style="color: red"]')).not.toBeNull();
    expect(dom(out).querySelector("#own")!.getAttribute("fill")).toBe("url(#g)");
  });

  it("keeps a data image in SVG and in-document references", () => {
    const out = dom(sanitizeHtml(`<svg><image href="data:image/png;base64,AA"></image><linearGradient id="g" href="#h"></linearGradient></svg>`, off));
    expect(out.querySelector("image")!.getAttribute("href")).toMatch(/^data:image/);
  });
});

describe("sanitizeHtml: links", () => {
  it("opens outside links in a new context and decodes in-document ones", () => {
    const box = dom(sanitizeHtml(`<a href="https://e.test">x</a><a href="#%C3%BCber">y</a><a href="#%E0%A4%A">z</a>`, off));
    const [out, inDoc, bad] = Array.from(box.querySelectorAll("a"));
    expect(out.getAttribute("target")).toBe("_blank");
    expect(out.getAttribute("rel")).toBe("noopener noreferrer");
    expect(inDoc.getAttribute("href")).toBe("#über");
    expect(inDoc.hasAttribute("target")).toBe(false);
    expect(bad.getAttribute("href")).toBe("#%E0%A4%A");
  });

  it("opens SVG links and image-map areas in a new context too", () => {
    const box = dom(
      sanitizeHtml(
        `<svg><a xlink:href="https://e.test/svg"><text>s</text></a><a href="https://e.test/svg2"><text>t</text></a></svg>` +
          `<map name="m"><area shape="rect" coords="0,0,9,9" href="https://e.test/area"></map>`,
        off,
      ),
    );
    const links = Array.from(box.querySelectorAll("svg a, area"));
    expect(links).toHaveLength(3);
    for (const link of links) expect(link.getAttribute("target")).toBe("_blank");
  });

  it("keeps the placeholder's switch away from look-alikes written in a document", () => {
    const out = dom(sanitizeHtml(`<span class="md-blocked" data-blocked="remote">x</span><img src="https://e.test/a.png">`, off));
    const blocked = Array.from(out.querySelectorAll("[data-blocked]"));
    expect(blocked).toHaveLength(1);
    expect(blocked[0].querySelector("b")!.textContent).toBe("Remote image not loaded");
  });

  it("drops javascript addresses", () => {
    expect(sanitizeHtml(`<a href="javascript:alert(1)">x</a>`, off)).not.toMatch(/javascript/i);
  });
});

describe("sanitizeHtml: diagrams and the cache", () => {
  const SOURCE = "graph TD; A-->B";
  const block = `<div class="md-mermaid" data-diagram="${diagramMark}"><pre class="md-code"><code>${SOURCE.replace(">", "&gt;")}</code></pre></div>`;

  beforeEach(() => {
    renderCache.clear();
    resetDiagrams(async () => ({
      initialize() {},
      async parse(text: string) {
        if (text.includes("broken")) throw new Error("bad");
      },
      async render() {
        return {
          svg: `<svg viewBox="0 0 800 200" onload="alert(1)"><style>.n{fill:red}.m{fill:url("#g")}@import url(http://e.test/x.css);.p{background:url( 'http://e.test/y.png')}</style><path marker-end="url(#arrow)" fill="url(http://e.test/z)"/><script>alert(2)</script><a href="https://e.test"><text>x</text></a><rect class="n"/></svg>`,
        };
      },
    }));
  });

  it("queues a pending diagram without caching, then shows the sanitised drawing", async () => {
    const first = sanitizeHtml(block, off, "k1");
    expect(dom(first).querySelector(".md-mermaid")!.getAttribute("data-code")).toBe(SOURCE);
    expect(dom(first).querySelector(".md-mermaid")!.hasAttribute("data-rendered")).toBe(false);
    expect(renderCache.get("k1")).toBeUndefined();
    await diagramsIdle();
    expect(diagramVersion()).toBe(1);

    const el = dom(sanitizeHtml(block, off, "k2")).querySelector(".md-mermaid")!;
    expect(el.hasAttribute("data-rendered")).toBe(true);
    expect(el.hasAttribute("data-wide")).toBe(true);
    expect(el.querySelector("script")).toBeNull();
    expect(el.querySelector("svg")!.getAttribute("onload")).toBeNull();
    expect(el.querySelector("style")!.textContent).toContain(".n{fill:red}");
    expect(el.innerHTML).not.toMatch(/x\.css|@import|y\.png|e\.test\/z/);
    expect(el.querySelector("style")!.textContent).toContain('url("#g")');
    expect(el.querySelector("path")!.getAttribute("marker-end")).toBe("url(#arrow)");
    expect(renderCache.get("k2")).toBeDefined();
  });

  it("marks a diagram that cannot be drawn as failed", async () => {
    const broken = `<div class="md-mermaid" data-diagram="${diagramMark}"><pre><code>broken</code></pre></div>`;
    sanitizeHtml(broken, off);
    await diagramsIdle();
    expect(dom(sanitizeHtml(broken, off)).querySelector(".md-mermaid")!.hasAttribute("data-failed")).toBe(true);
  });

  it("starts no drawing for a diagram element written into a document", async () => {
    for (const written of [
      `<div class="md-mermaid"><code>graph TD; A-->B</code></div>`,
      `<div class="md-mermaid" data-diagram="guess"><code>graph TD; A-->B</code></div>`,
    ]) {
      const out = dom(sanitizeHtml(written, off, "raw"));
      expect(out.querySelector(".md-mermaid")).toBeNull();
      expect(out.textContent).toBe("graph TD; A-->B");
    }
    await diagramsIdle();
    expect(diagramVersion()).toBe(0);
  });

  it("answers a cached key without sanitising again", () => {
    renderCache.set("k", "<p>cached</p>");
    expect(sanitizeHtml("<p>fresh</p>", off, "k")).toBe("<p>cached</p>");
  });

  it("sanitises a drawing once per SVG text", () => {
    const svg = `<svg viewBox="0 0 10 10"><rect/></svg>`;
    expect(sanitizeSvg(svg)).toBe(sanitizeSvg(svg));
  });
});

describe("mediaPlaceholder", () => {
  it("reads the source alone when there is no alternative text", () => {
    const ph = mediaPlaceholder(document, "missing", "a/b.mp3", "", "audio");
    expect(ph.outerHTML).toBe(
      `<span class="md-blocked" data-blocked="missing" data-src="a/b.mp3" data-alt="" data-media="audio"><b>Audio not found</b><span>a/b.mp3</span></span>`,
    );
  });
});
