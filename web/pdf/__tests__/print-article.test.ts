// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { renderForExport } from "@/core/render-context";
import { buildPrintArticle } from "../print-article";
import { printBlocks, type PrintBlock } from "../print-blocks";
import { PDF_DEFAULTS } from "../settings";

// Every kind of block the export renders, many times over, so the article
// is built in several slices.
const source = Array.from(
  { length: 60 },
  (_, i) =>
    `## Part ${i}\n\nText with *emphasis*, \`code\` and a [link](https://example.com/${i}).\n\n` +
    `| A | B |\n|---|---:|\n| ${i} | ${i * 2} |\n\n$$\nx_{${i}} = \\frac{1}{${i + 1}}\n$$\n\n` +
    "```js\nconst a = " + i + ";\n```\n\n- one\n  - nested\n\n> quoted\n\n<details><summary>s</summary>\n\nbody " + i + "\n\n</details>\n",
).join("\n");

function blocksOf(text: string): PrintBlock[] {
  return renderForExport(text, "html").map(({ block, html }) => ({ kind: block.kind, line: block.start, lines: block.end - block.start, html }));
}

describe("print article", () => {
  it("builds in slices the very tree its body parsed at once builds", async () => {
    const blocks = blocksOf(source);
    const whole = document.createElement("article");
    whole.innerHTML = printBlocks(blocks);
    const article = await buildPrintArticle(document, blocks, { ...PDF_DEFAULTS, tables: "fit", preset: "brief" });
    expect(article.className).toBe("md-doc md-print preset-brief");
    expect(article.getAttribute("data-tables")).toBe("fit");
    expect(article.childElementCount).toBe(whole.childElementCount);
    expect(article.innerHTML).toBe(whole.innerHTML);
  });

  it("stops once its signal aborts", async () => {
    const controller = new AbortController();
    const run = buildPrintArticle(document, blocksOf(source.repeat(3)), PDF_DEFAULTS, controller.signal);
    controller.abort();
    await expect(run).rejects.toThrow();
  });
});
