// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { resolveImage } from "@/core/bridge";
import { frontMatterRoot } from "@/core/image-resolve";
import { diagramVersion } from "@/render/diagrams";
import { updateParse } from "@/render/incremental-parse";
import { getSettings, updateSettings } from "@/render/reading";
import { renderCache, renderCacheKey } from "@/render/render-cache";
import { sanitizeHtml } from "@/render/sanitize";
import { shareShownParse } from "@/render/shown-parse";
import { renderForExport, renderForExportInSlices } from "../render-context";

// Long enough that the sliced rendering gives the page several turns; every
// kind of block the sanitiser sees, raw HTML among them.
const longText = Array.from(
  { length: 120 },
  (_, i) =>
    `## Part ${i}\n\nA paragraph with *emphasis* and a [link](https://example.com/${i}).\n\n` +
    `| A | B |\n|---|---:|\n| ${i} | ${i * 2} |\n\n$$\nx_{${i}} = \\frac{1}{${i + 1}}\n$$\n\n<span onclick="x()">raw ${i}</span>\n\n` +
    "```js\nconst a = " + i + ' < 2 && "<b>";\n```\n\n- [ ] task ' + i + "\n- item with `code`\n\n![pic](img" + i + '.png "t")\n\n' +
    `One line ${i}\nand the next, joined or kept.\n`,
).join("\n");

describe("export rendering in slices", () => {
  it("answers the same blocks and the same sanitised HTML as the rendering in one go", async () => {
    const whole = renderForExport(longText, "html");
    const sliced = await renderForExportInSlices(longText, "html");
    expect(sliced.map((r) => [r.block.start, r.block.end, r.block.kind, r.html])).toEqual(
      whole.map((r) => [r.block.start, r.block.end, r.block.kind, r.html]),
    );
    expect(sliced.map((r) => r.html).join("")).not.toContain("onclick");
  });

  it("stops once its signal aborts, before or while it runs", async () => {
    const before = new AbortController();
    before.abort();
    await expect(renderForExportInSlices(longText, "html", before.signal)).rejects.toThrow();
    const during = new AbortController();
    const run = renderForExportInSlices(longText.repeat(4), "html", during.signal);
    setTimeout(() => during.abort(), 0);
    await expect(run).rejects.toThrow();
  });
});

describe("export rendering from the parse on screen", () => {
  let stopSharing = () => {};
  afterEach(() => {
    stopSharing();
    updateSettings({ preserveLineBreaks: false, exportPreserveLineBreaks: false });
    renderCache.clear();
  });

  // The screen's parse of the text and its sanitised blocks in the cache, as the canvas leaves them (dark tone).
  function showOnScreen(text: string): readonly { key: string }[] {
    const reading = getSettings();
    const parsed = updateParse(null, text, reading);
    stopSharing = shareShownParse(parsed, text, reading);
    const keys = { remoteImages: false, path: null, diagramVersion: diagramVersion(), tone: "dark" as const, imageRoot: frontMatterRoot(text) };
    const policy = { remoteImages: false, resolveImage: (src: string) => resolveImage(src, null), tone: "dark" as const };
    for (const block of parsed.blocks) sanitizeHtml(block.html, policy, renderCacheKey(block, keys));
    return parsed.blocks;
  }
  const shape = (rows: { block: { start: number; end: number; kind: string }; html: string }[]) =>
    rows.map((r) => [r.block.start, r.block.end, r.block.kind, r.html]);

  it("takes the blocks and sanitised HTML the screen has and answers what a fresh rendering does", async () => {
    const shown = showOnScreen(longText);
    const reused = await renderForExportInSlices(longText, "html");
    expect(reused.every((r, i) => r.block === shown[i])).toBe(true);
    expect(shape(reused)).toEqual(shape(renderForExport(longText, "html")));
  });

  it.each([
    ["line breaks joined", { preserveLineBreaks: false, exportPreserveLineBreaks: false }],
    ["line breaks kept", { preserveLineBreaks: true, exportPreserveLineBreaks: true }],
  ])("parses a text the screen does not show a piece at a time, with the answer of a whole parse (%s)", async (_, settings) => {
    updateSettings(settings);
    const sliced = await renderForExportInSlices(longText, "html");
    expect(shape(sliced)).toEqual(shape(renderForExport(longText, "html")));
    expect(sliced.map((r) => r.html).join("")).toContain(settings.preserveLineBreaks ? "<br>" : "One line 3\nand");
  });

  it.each([
    ["line breaks kept on screen but not in exports", { preserveLineBreaks: true, exportPreserveLineBreaks: false }, longText],
    ["line breaks kept in exports but not on screen", { preserveLineBreaks: false, exportPreserveLineBreaks: true }, longText],
    ["another text on screen", {}, longText.replace("Part 7", "Part seven")],
  ])("parses afresh with %s", async (_, settings, onScreen) => {
    updateSettings(settings);
    const shown = showOnScreen(onScreen);
    const rendered = await renderForExportInSlices(longText, "html");
    expect(rendered.some((r, i) => r.block === shown[i])).toBe(false);
    expect(shape(rendered)).toEqual(shape(renderForExport(longText, "html")));
  });
});
