// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { renderForExport, renderForExportInSlices } from "../render-context";

// Long enough that the sliced rendering gives the page several turns; every
// kind of block the sanitiser sees, raw HTML among them.
const longText = Array.from(
  { length: 120 },
  (_, i) =>
    `## Part ${i}\n\nA paragraph with *emphasis* and a [link](https://example.com/${i}).\n\n` +
    `| A | B |\n|---|---:|\n| ${i} | ${i * 2} |\n\n$$\nx_{${i}} = \\frac{1}{${i + 1}}\n$$\n\n<span onclick="x()">raw ${i}</span>\n\n` +
    "```js\nconst a = " + i + ' < 2 && "<b>";\n```\n\n- [ ] task ' + i + "\n- item with `code`\n\n![pic](img" + i + '.png "t")\n',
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
