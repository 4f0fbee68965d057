// The paged layout with the real paged-media library in Chromium: page
// sizes, tables and images across pages, the page checks, and the styles
// one layout leaves for the next.
import { test, expect, type Page } from "@playwright/test";
import { rolldown } from "rolldown";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { injectScript } from "./harness/inject";
import type { PdfSettings } from "@/pdf/settings";
import type { PrintBlock } from "@/pdf/print-blocks";

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const bundleFile = path.join(os.tmpdir(), "tolvane-pdf-harness", `pdf-${process.pid}.js`);
let built: Promise<string> | null = null;

// The bundle is large (the paged-media library, math, highlighting), so it is
// built once per worker and loaded from a file; diagrams are never drawn here.
function buildBundle(): Promise<string> {
  built ??= (async () => {
    const bundle = await rolldown({
      input: path.join(web, "e2e/support/pdf-harness-entry.ts"),
      platform: "browser",
      resolve: { alias: { "@": web, mermaid: path.join(web, "e2e/harness/mermaid-stub.ts") } },
      transform: { define: { "process.env.NODE_ENV": '"production"' } },
      logLevel: "silent",
    });
    const { output } = await bundle.generate({ format: "iife", codeSplitting: false });
    await bundle.close();
    fs.mkdirSync(path.dirname(bundleFile), { recursive: true });
    fs.writeFileSync(bundleFile, output[0].code);
    return bundleFile;
  })();
  return built;
}

test.beforeAll(async () => {
  test.setTimeout(180_000); // bundling on a busy machine
  await buildBundle();
});

async function load(page: Page): Promise<void> {
  await page.goto("/app");
  await injectScript(page, "pdf.js", { file: await buildBundle() });
  await page.waitForFunction(() => !!window.__pdfHarness);
}

interface LaidOut {
  pages: number;
  flags: { page: number; line: number | null; kind: string; message: string }[];
  shown: number;
  pageBoxes: { width: number; height: number; contentWidth: number }[];
  /** The first and last 40 characters of each page's text, spaces collapsed. */
  edges: [string, string][];
}

/** Lays out Markdown (or ready blocks) in a fresh container floated over the app. */
async function layout(
  page: Page,
  input: { markdown?: string; blocks?: PrintBlock[]; settings?: Partial<PdfSettings>; title?: string; everyNode?: boolean },
): Promise<LaidOut> {
  return page.evaluate(async ({ markdown, blocks, settings, title, everyNode }) => {
    const { pdf, renderForExport } = window.__pdfHarness;
    const printBlocks =
      blocks ??
      renderForExport(markdown ?? "", "html").map(({ block, html }) => ({
        kind: block.kind,
        line: block.start,
        lines: block.end - block.start,
        html,
      }));
    document.getElementById("pdf-test")?.remove();
    const container = document.createElement("div");
    container.id = "pdf-test";
    container.style.cssText = "position:absolute;left:0;top:0;z-index:1000;background:#ccc";
    document.body.appendChild(container);
    // The library's own overflow check after every node, as the reference.
    document.documentElement.toggleAttribute(pdf.EVERY_NODE_ATTR, !!everyNode);
    const result = await pdf
      .layoutDocument(container, printBlocks, { ...pdf.PDF_DEFAULTS, ...settings }, title ?? "")
      .finally(() => document.documentElement.removeAttribute(pdf.EVERY_NODE_ATTR));
    const edges = Array.from(container.querySelectorAll(".pagedjs_page_content"), (c): [string, string] => {
      const text = (c.textContent ?? "").replace(/\s+/g, " ").trim();
      return [text.slice(0, 40), text.slice(-40)];
    });
    const pageBoxes = Array.from(container.querySelectorAll(".pagedjs_page")).map((p) => {
      const r = p.getBoundingClientRect();
      const c = p.querySelector(".pagedjs_page_content")!.getBoundingClientRect();
      return { width: r.width, height: r.height, contentWidth: c.width };
    });
    return { ...result, shown: pageBoxes.length, pageBoxes, edges };
  }, input);
}

/** Every non-blank character on the pages, squeezed: those drawn inside a page's content box, and a few of those that are not. */
async function drawnInside(page: Page): Promise<{ inside: string; outside: string[] }> {
  return page.evaluate(() => {
    const out = { inside: "", outside: [] as string[] };
    for (const content of document.querySelectorAll("#pdf-test .pagedjs_page_content")) {
      const c = content.getBoundingClientRect();
      const walker = document.createTreeWalker(content, NodeFilter.SHOW_TEXT);
      const range = document.createRange();
      for (let n = walker.nextNode() as Text | null; n; n = walker.nextNode() as Text | null) {
        // A table wider than the page is cut at the right edge: its cells stay on the page's rows.
        const cell = !!n.parentElement?.closest("td, th");
        for (let i = 0; i < n.data.length; i++) {
          if (/\s/.test(n.data[i])) continue;
          range.setStart(n, i);
          range.setEnd(n, i + 1);
          const r = range.getBoundingClientRect();
          if (r.width === 0 && r.height === 0) continue;
          // A glyph's box may reach past its line (a large heading on tight lines): its middle counts.
          const middle = (r.top + r.bottom) / 2;
          const rows = middle >= c.top && middle <= c.bottom && r.left >= c.left - 1.5;
          if (rows && (r.right <= c.right + 1.5 || cell)) out.inside += n.data[i];
          else if (out.outside.length < 5) out.outside.push(n.data.slice(Math.max(0, i - 12), i + 12));
        }
      }
    }
    return out;
  });
}

const squeeze = (text: string) => text.replace(/\s+/g, "");

test.describe("paged layout", () => {
  test.describe.configure({ timeout: 120_000 });
  test.beforeEach(async ({ page }) => load(page));

  test("pages take the paper size in CSS pixels, portrait and landscape", async ({ page }) => {
    const cases: [Partial<PdfSettings>, number, number, number][] = [
      [{ paper: "a4" }, 793.7067, 1122.52, 649.7067],
      [{ paper: "a4", landscape: true, margin: "narrow" }, 1122.52, 793.7067, 1026.52],
      [{ paper: "letter" }, 816, 1056, 672],
      [{ paper: "letter", landscape: true, margin: "wide" }, 1056, 816, 864],
    ];
    for (const [settings, width, height, contentWidth] of cases) {
      const result = await layout(page, { markdown: "# Title\n\nOne short page.\n", settings });
      expect(result.pages, JSON.stringify(settings)).toBe(1);
      expect(result.shown).toBe(1);
      expect(result.flags).toEqual([]);
      const [box] = result.pageBoxes;
      expect(Math.abs(box.width - width), `width ${JSON.stringify(settings)}`).toBeLessThan(1);
      expect(Math.abs(box.height - height), `height ${JSON.stringify(settings)}`).toBeLessThan(1);
      expect(Math.abs(box.contentWidth - contentWidth)).toBeLessThan(1);
    }
  });

  test("a long table runs across pages without losing a row, and the heading stays with its paragraph", async ({ page }) => {
    const rows = Array.from({ length: 150 }, (_, i) => `| row ${i} | value ${i} |`).join("\n");
    const markdown = `---\ntitle: x\n---\n\n# Figures\n\nAll the rows.\n\n| Name | Value |\n|---|---|\n${rows}\n`;
    const result = await layout(page, { markdown, title: "Figures" });
    expect(result.pages).toBeGreaterThan(2);
    expect(result.shown).toBe(result.pages);
    expect(result.flags).toEqual([]);
    const seen = await page.evaluate(() => {
      const container = document.getElementById("pdf-test")!;
      const cells = Array.from(container.querySelectorAll("tbody td:first-child")).map((td) => td.textContent);
      const perPage = Array.from(container.querySelectorAll(".pagedjs_page")).map(
        (p) => p.querySelectorAll("tbody tr").length,
      );
      return {
        cells,
        perPage,
        frontMatter: container.querySelectorAll('[data-kind="frontmatter"]').length,
        keep: container.querySelector(".md-keep")?.textContent,
        measuringLeft: document.querySelectorAll('div[style*="left:-10000px"], div[style*="left: -10000px"]').length,
      };
    });
    expect(seen.cells).toEqual(Array.from({ length: 150 }, (_, i) => `row ${i}`));
    expect(seen.perPage.filter((n) => n > 0).length).toBeGreaterThan(1);
    expect(seen.frontMatter).toBe(0);
    expect(seen.keep).toContain("Figures");
    expect(seen.keep).toContain("All the rows.");
    expect(seen.measuringLeft).toBe(0);
  });

  test("an image taller than a page is capped to the content height; a broken image is flagged", async ({ page }) => {
    const tall = await page.evaluate(() => {
      const canvas = document.createElement("canvas");
      canvas.width = 300;
      canvas.height = 3000;
      const ctx = canvas.getContext("2d")!;
      ctx.fillStyle = "#36c";
      ctx.fillRect(0, 0, 300, 3000);
      return canvas.toDataURL("image/png");
    });
    const blocks: PrintBlock[] = [
      { kind: "paragraph", line: 0, lines: 1, html: "<p>Before</p>" },
      { kind: "paragraph", line: 2, lines: 1, html: `<p><img alt="tall" src="${tall}"></p>` },
      { kind: "paragraph", line: 4, lines: 1, html: '<p><img alt="gone" src="/no-such-image.png"></p>' },
    ];
    const result = await layout(page, { blocks });
    const sizes = await page.evaluate(() => {
      const img = document.querySelector<HTMLImageElement>('#pdf-test img[alt="tall"]')!;
      const content = img.closest(".pagedjs_page")!.querySelector(".pagedjs_page_content")!.getBoundingClientRect();
      return { img: img.getBoundingClientRect().height, content: content.height };
    });
    expect(sizes.img).toBeGreaterThan(900);
    expect(sizes.img).toBeLessThanOrEqual(966.5);
    expect(sizes.img).toBeLessThanOrEqual(sizes.content);
    expect(result.flags).toEqual([
      { page: result.pages, line: 4, kind: "image", message: "Image could not be loaded and will be blank." },
    ]);
  });

  test("a remote image not allowed by the document shows a flagged placeholder", async ({ page }) => {
    await page.route("https://example.com/**", (route) => route.abort());
    const result = await layout(page, { markdown: "Intro\n\n![Chart](https://example.com/chart.png)\n" });
    expect(result.flags).toEqual([
      { page: 1, line: 2, kind: "image", message: "Remote image is not loaded, so the PDF shows a placeholder." },
    ]);
  });

  test("a table wider than the page is flagged by cut columns; fitted tables shrink until they fit", async ({ page }) => {
    const word = (i: number) => `Unbreakable${"x".repeat(18)}${i}`;
    const head = `| ${Array.from({ length: 6 }, (_, i) => `H${i}`).join(" | ")} |`;
    const rule = `|${"---|".repeat(6)}`;
    const body = `| ${Array.from({ length: 6 }, (_, i) => word(i)).join(" | ")} |`;
    const markdown = `Intro\n\n${head}\n${rule}\n${body}\n`;

    const cut = await layout(page, { markdown });
    expect(cut.flags).toHaveLength(1);
    expect(cut.flags[0]).toMatchObject({ page: 1, line: 2, kind: "table" });
    expect(cut.flags[0].message).toMatch(/^Table is wider than the page: [1-5] of 6 columns are cut off\.$/);

    const fitted = await layout(page, { markdown, settings: { tables: "fit" } });
    expect(fitted.flags).toEqual([]);
    const style = await page.evaluate(() => {
      const table = document.querySelector<HTMLElement>("#pdf-test table")!;
      return { size: parseFloat(table.style.fontSize), wrap: table.style.overflowWrap };
    });
    // Six long words cannot fit at any size, so the table ends at the floor and wraps.
    expect(style).toEqual({ size: 0.6, wrap: "anywhere" });
  });

  test("pages break where the library's own check after every node breaks them: tables, a table each row widens, headings, lists, quotes, code", async ({ page }) => {
    const parts = ["# Mixed report", ""];
    for (let n = 1; n <= 30; n++) {
      parts.push(`## Part ${n}`, "", "Words of a paragraph that runs on for a while. ".repeat(1 + (n % 7)), "");
      // Paragraphs of many nodes.
      parts.push(Array.from({ length: 4 + (n % 13) }, (_, i) => `plain words ${i} *leaning words* and **heavy ones**`).join(" "), "");
      if (n % 3 === 0) parts.push(`### Detail ${n}`, "", "- item one", "- item two with more words in it", "- item three", "");
      if (n % 2 === 0) {
        const rows = Array.from({ length: 3 + (n % 9) }, (_, r) => `| r${r + 1} | ${[0, 1, 2].map((c) => "cell ".repeat(((r + 1 + c) % 5) + 1).trim()).join(" | ")} |`);
        parts.push("| A | B | C | D |", "|---|---|---|---|", ...rows, "");
      }
      if (n % 4 === 1) parts.push("> A quoted remark that spans a line or two of the page and then ends.", "");
      if (n % 5 === 2) parts.push("```", ...Array.from({ length: (n % 11) + 2 }, (_, i) => `line ${i} of code`), "```", "");
      parts.push(`$$\nW_{${n}} = \\sum_{i=1}^{14} w_i\n$$`, "");
    }
    // A table whose first column widens with every row: each row appended narrows the rows before it.
    parts.push("| Key | Remark |", "|---|---|");
    for (let r = 0; r < 40; r++) parts.push(`| ${"k".repeat(4 + 2 * r)} | ${"a remark that wraps over lines ".repeat(10)} |`);
    const markdown = parts.join("\n");
    for (const settings of [{ paper: "a4" }, { paper: "letter", landscape: true, margin: "narrow" }] as Partial<PdfSettings>[]) {
      const reference = await layout(page, { markdown, settings, everyNode: true });
      const spaced = await layout(page, { markdown, settings });
      expect(reference.pages, JSON.stringify(settings)).toBeGreaterThan(6);
      expect(spaced.pages, JSON.stringify(settings)).toBe(reference.pages);
      expect(spaced.edges, JSON.stringify(settings)).toEqual(reference.edges);
      expect(spaced.flags, JSON.stringify(settings)).toEqual(reference.flags);
    }
  });

  // A ledger of tables, code and math that fits every paper: a block split
  // across pages leaves a run-on past the page's end, which is not drawn
  // and is no finding. Laid out twice, the same pages give the same findings.
  test("the same pages give the same findings, and a ledger that fits is clean on every paper", async ({ page }) => {
    const sections = Array.from({ length: 6 }, (_, i) => {
      const n = i + 1;
      const rows = Array.from({ length: 12 }, (_, r) => `| Field ${n}.${r + 1} | ${(r + 1) * 17} t | ${(r + 1) * 3}% |`).join("\n");
      return (
        `## Section ${n}\n\nThe harvest of block ${n} was weighed at the gate and logged by hand.\n\n` +
        `| Field | Weight | Moisture |\n|---|---:|---:|\n${rows}\n\n` +
        "```python\ndef total_" + n + "(rows):\n    return sum(r.weight for r in rows)\n```\n\n" +
        `$$\nW_${n} = \\sum_{i=1}^{12} w_i\n$$\n`
      );
    });
    const markdown = "# Harvest ledger\n\n" + sections.join("\n");
    for (const settings of [
      { paper: "a4", landscape: false, margin: "normal" },
      { paper: "a4", landscape: true, margin: "normal" },
      { paper: "letter", landscape: false, margin: "narrow" },
      { paper: "letter", landscape: true, margin: "wide" },
    ] as const) {
      const first = await layout(page, { markdown, settings });
      const again = await layout(page, { markdown, settings });
      expect(again.edges, JSON.stringify(settings)).toEqual(first.edges);
      expect(again.flags, JSON.stringify(settings)).toEqual(first.flags);
      expect(first.flags, JSON.stringify(settings)).toEqual([]);
    }
  });

  // The paper and margin settings, each laid out in turn.
  const papers: Partial<PdfSettings>[] = (["a4", "letter"] as const).flatMap((paper) =>
    (["narrow", "normal", "wide"] as const).map((margin) => ({ paper, margin })),
  );

  test("a long indented listing and the paragraph after it are drawn inside the pages on every paper and margin", async ({ page }) => {
    const lines = Array.from({ length: 200 }, (_, i) => `  const value${i} = compute(${i}, "text") // line ${i}`);
    const markdown = "```ts\n" + lines.join("\n") + "\n```\n\nThe paragraph after the listing.\n";
    for (const settings of [...papers, { paper: "a4", landscape: true, margin: "narrow" } as const]) {
      const label = JSON.stringify(settings);
      const result = await layout(page, { markdown, settings });
      const { inside, outside } = await drawnInside(page);
      expect(outside, label).toEqual([]);
      expect(lines.filter((line) => !inside.includes(squeeze(line))), label).toEqual([]);
      expect(inside.endsWith("Theparagraphafterthelisting."), label).toBe(true);
      // Each line once: no page goes on from a line already laid out.
      expect(inside.length, label).toBe(squeeze(lines.join("") + "The paragraph after the listing.").length);
      expect(result.flags, label).toEqual([]);
    }
  });

  test("a table wider than the page stays whole on its page, cut at the right edge, with one finding", async ({ page }) => {
    const word = "Unbreakable" + "x".repeat(18);
    const head = `| ${Array.from({ length: 12 }, (_, c) => `${word}H${c}`).join(" | ")} |`;
    const rows = Array.from({ length: 4 }, (_, r) => `| ${Array.from({ length: 12 }, (_, c) => `${word}${r}c${c}`).join(" | ")} |`);
    const markdown = ["Intro", "", "Words of a paragraph that fills the first page. ".repeat(110), "", head, `|${"---|".repeat(12)}`, ...rows, "", "After the table."].join("\n");
    for (const settings of papers) {
      const label = JSON.stringify(settings);
      const result = await layout(page, { markdown, settings });
      const tables = await page.evaluate(() =>
        Array.from(document.querySelectorAll("#pdf-test .pagedjs_page table"), (t) => [t.querySelectorAll("tr").length, t.querySelectorAll("th, td").length]),
      );
      expect(tables, label).toEqual([[5, 60]]);
      const { inside } = await drawnInside(page);
      const cells = [...head.matchAll(/Unbreakablex+\w+/g), ...rows.join("").matchAll(/Unbreakablex+\w+/g)].map((m) => m[0]);
      expect(cells.filter((cell) => !inside.includes(cell)), label).toEqual([]);
      expect(inside.endsWith("Afterthetable."), label).toBe(true);
      expect(result.flags, label).toHaveLength(1);
      expect(result.flags[0], label).toMatchObject({ line: 4, kind: "table" });
      expect(result.flags[0].message, label).toMatch(/^Table is wider than the page: ([89]|10) of 12 columns are cut off\.$/);
    }
  });

  // The safety net: what is drawn inside the pages is compared with the
  // document's text after each layout, so the checks never call pages
  // clean while something lies outside them.
  test("long listings, tables, lists and quotes: every word is inside the pages, or the checks say what is not", async ({ page }) => {
    const code = Array.from({ length: 120 }, (_, i) => `    if (row${i}.ok) total += row${i}.weight; // keep ${i}`);
    const table = Array.from({ length: 90 }, (_, i) => `| Field ${i} | ${i * 17} t | plot ${i} |`);
    const list = Array.from({ length: 80 }, (_, i) => `- item ${i} of the list, with a few words to wrap`);
    const quote = Array.from({ length: 70 }, (_, i) => `> quoted line ${i} of a long remark`);
    const markdown = [
      "# Long blocks", "", "```python", ...code, "```", "",
      "| Field | Weight | Note |", "|---|---:|---|", ...table, "", ...list, "", quote.join("\n>\n"), "", "The end.",
    ].join("\n");
    const words = [...code, ...table.map((row) => row.replace(/\|/g, " ")), ...list.map((l) => l.slice(2)), ...quote.map((q) => q.slice(2)), "The end."];
    for (const settings of papers) {
      const label = JSON.stringify(settings);
      const result = await layout(page, { markdown, settings });
      const { inside, outside } = await drawnInside(page);
      const missing = words.filter((w) => !inside.includes(squeeze(w)));
      if (missing.length > 0 || outside.length > 0) {
        expect(result.flags.some((f) => f.kind === "block"), `${label}: ${missing.slice(0, 3)} ${outside}`).toBe(true);
      } else {
        expect(result.flags, label).toEqual([]);
      }
    }
  });

  // Sections as package read-me files have them: install and usage code
  // with indented lines, nested lists, a JSON sample and an options table.
  // A table that ends a page keeps its last row there.
  test("read-me sections: every line, item and table row is drawn inside the pages, with no findings", async ({ page }) => {
    const parts: string[] = [];
    for (let p = 0; p < 25; p++) {
      parts.push(`# package-${p}`, "", `A package that does thing ${p} with some words of description that run on.`, "", "## Install", "", "```bash", `npm install package-${p} --save`, "```", "", "## Usage", "");
      parts.push("```js", `const pkg${p} = require("package-${p}");`, "", ...Array.from({ length: 10 + ((p * 7) % 60) }, (_, i) => `${"  ".repeat(1 + (i % 3))}pkg${p}.call(${i}, { option: true, name: "n${i}" });`), "```", "");
      parts.push("- first item", "  - nested item", "  - another nested item", "- second item", "");
      parts.push("```json", "{", ...Array.from({ length: 5 + (p % 9) }, (_, i) => `  "key${i}": {\n    "value": ${i},\n    "list": [1, 2, 3]\n  },`), `  "end": ${p}`, "}", "```", "");
      parts.push("| Option | Type | Default | Description |", "|---|---|---|---|", ...Array.from({ length: 4 + (p % 6) }, (_, i) => `| opt${i} | string | "x${i}" | Sets option ${i} of the package |`), "");
    }
    const markdown = parts.join("\n");
    // Each package's rows read alike; the pages must hold every one, in order, so they are counted.
    const rows = (text: string) => text.match(/opt\d+string"x\d+"Setsoption\d+ofthepackage/g)?.length ?? 0;
    const lines = parts.join("\n").split("\n").filter((l) => l.trim() && !/^(```|\|---)/.test(l)).map((l) => squeeze(l.replace(/^#+ |^\s*- |\|/g, "")));
    for (const settings of [{ paper: "a4", margin: "normal" }, { paper: "letter", margin: "narrow" }] as Partial<PdfSettings>[]) {
      const label = JSON.stringify(settings);
      const result = await layout(page, { markdown, settings });
      const { inside, outside } = await drawnInside(page);
      expect(outside, label).toEqual([]);
      expect(lines.filter((line) => !inside.includes(line)), label).toEqual([]);
      expect(rows(inside), label).toBe(rows(squeeze(markdown.replace(/\|/g, ""))));
      expect(result.flags, label).toEqual([]);
    }
  });

  test("a highlighted code block split across pages keeps every character, the spaces between its spans included", async ({ page }) => {
    const lines = Array.from({ length: 90 }, (_, i) => `    return sum(r.weight for r in kept_${i}) + len(items) # line ${i}`);
    const code = "def total(kept, items):\n" + lines.join("\n") + "\n";
    const settings = { paper: "a4" as const, landscape: true, margin: "narrow" as const };
    // Batched checks and the library's check after every node give the same pages and the same text.
    const runs: LaidOut[] = [];
    for (const everyNode of [false, true]) {
      const laidOut = await layout(page, { markdown: "```python\n" + code + "```\n", settings, everyNode });
      expect(laidOut.pages).toBeGreaterThan(1);
      const shown = await page.evaluate(() =>
        Array.from(document.querySelectorAll("#pdf-test .pagedjs_page_content pre code"), (c) => c.textContent ?? "").join(""),
      );
      expect(shown).toBe(code);
      runs.push(laidOut);
    }
    expect(runs[0].edges).toEqual(runs[1].edges);
  });

  test("long code lines wrap, the title heads the page, and one set of library styles after repeated layouts", async ({ page }) => {
    const markdown = "Text\n\n```\n" + "x".repeat(400) + "\n```\n";
    const first_ = await layout(page, { markdown, title: 'A "quoted" \\ title' });
    expect(first_.flags).toEqual([]);
    const titleShown = await page.evaluate(
      () => getComputedStyle(document.querySelector("#pdf-test .pagedjs_margin-top-left .pagedjs_margin-content")!, "::after").content,
    );
    expect(titleShown).toBe('"A \\"quoted\\" \\\\ title"');
    const countStyles = () => [document.querySelectorAll("style[data-pagedjs-inserted-styles]").length, document.querySelectorAll("style").length];
    const first = await page.evaluate(countStyles);
    // Two layouts asked at once run one after the other; the later one's pages stay.
    const both = await page.evaluate(async () => {
      const { pdf } = window.__pdfHarness;
      const container = document.getElementById("pdf-test")!;
      const block = { kind: "paragraph" as const, line: 0, lines: 1, html: "<p>Hello</p>" };
      const a = pdf.layoutDocument(container, [block], { ...pdf.PDF_DEFAULTS, paper: "a4" }, "A");
      const b = pdf.layoutDocument(container, [block], { ...pdf.PDF_DEFAULTS, paper: "letter" }, "B");
      const [ra, rb] = await Promise.all([a, b]);
      const pages = container.querySelectorAll(".pagedjs_page");
      return {
        ra: ra.pages,
        rb: rb.pages,
        shown: pages.length,
        width: pages[0].getBoundingClientRect().width,
        styles: [document.querySelectorAll("style[data-pagedjs-inserted-styles]").length, document.querySelectorAll("style").length],
        header: getComputedStyle(container.querySelector(".pagedjs_margin-top-left .pagedjs_margin-content")!, "::after").content,
      };
    });
    expect(both).toMatchObject({ ra: 1, rb: 1, shown: 1 });
    expect(Math.abs(both.width - 816)).toBeLessThan(1);
    expect(both.styles).toEqual(first);
    expect(both.header).toBe('"B"');
  });
});
