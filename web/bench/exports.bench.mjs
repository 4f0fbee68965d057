// Prints the file exports' time in Debian's Chromium against the static
// export (build first: npx next build), each as a ratio to pandoc converting
// the same Markdown in the same run: Export HTML… against pandoc's standalone
// HTML, Export Word… against pandoc's docx, for a short note and a long
// document with tables, code, math and diagrams. Each export is timed from the
// menu click to the finished download.
// Run: node bench/exports.bench.mjs (ROUNDS=n, SECTIONS=n)
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { openDropped } from "./open-dropped.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const port = Number(process.env.BENCH_PORT ?? 4396);
const rounds = Number(process.env.ROUNDS ?? 3);
const sections = Number(process.env.SECTIONS ?? 60);

function longDocument(n) {
  const out = ["# Harvest ledger", ""];
  for (let s = 1; s <= n; s++) {
    const rows = Array.from({ length: 10 }, (_, i) => `| Field ${s}.${i + 1} | ${(i + 1) * 17} t | ${(i + 1) * 3}% |`);
    out.push(`## Section ${s}`, "", `The harvest of block ${s} was weighed at the gate and logged by hand.`, "",
      "| Field | Weight | Moisture |", "|---|---:|---:|", ...rows, "",
      "```python", `def total_${s}(rows):`, "    return sum(r.weight for r in rows)", "```", "",
      "$$", `W_{${s}} = \\sum_{i=1}^{10} w_i`, "$$", "");
    if (s % 10 === 0) out.push("```mermaid", "flowchart LR", `  a${s}[Gate] --> b${s}[Scale] --> c${s}[Ledger]`, "```", "");
  }
  return out.join("\n");
}
const note = "# Short note\n\n" + Array.from({ length: 9 }, (_, i) => `Paragraph ${i} of the note.`).join("\n\n") + "\n";

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const work = fs.mkdtempSync(path.join(os.tmpdir(), "tolvane-exports-bench-"));

function pandocMs(text, to) {
  const file = path.join(work, "in.md");
  fs.writeFileSync(file, text);
  const times = [];
  for (let i = 0; i < rounds; i++) {
    const t0 = performance.now();
    execFileSync("pandoc", ["-f", "markdown", "-t", to, "-s", "--metadata", "title=Bench", "-o", path.join(work, `out.${to}`), file], { stdio: "ignore" });
    times.push(performance.now() - t0);
  }
  return median(times);
}

const server = spawn(process.execPath, ["e2e/serve.mjs", "--port", String(port)], { cwd: root, stdio: "ignore" });
await new Promise((r) => setTimeout(r, 600));
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--headless", "--no-sandbox", "--disable-gpu"] });

async function exportMs(text, item) {
  const page = await openDropped(browser, port, text);
  const times = [];
  for (let i = 0; i < rounds + 1; i++) {
    await page.locator(".tq-canvas h1").first().click({ button: "right" });
    const menuItem = page.getByRole("menu", { name: "Document" }).getByRole("menuitem", { name: item });
    const download = page.waitForEvent("download", { timeout: 300_000 });
    const t0 = performance.now();
    await menuItem.click();
    await (await download).path();
    // The first round also draws the diagrams; the figure is the steady one.
    if (i > 0) times.push(performance.now() - t0);
  }
  await page.close();
  return median(times);
}

try {
  for (const [name, text] of [["note", note], [`${sections}-section document`, longDocument(sections)]]) {
    const html = await exportMs(text, "Export HTML…");
    const docx = await exportMs(text, "Export Word…");
    const pHtml = pandocMs(text, "html");
    const pDocx = pandocMs(text, "docx");
    console.log(`${name}: HTML ${html.toFixed(0)} ms vs pandoc ${pHtml.toFixed(0)} ms = ${(html / pHtml).toFixed(2)}x; ` +
      `Word ${docx.toFixed(0)} ms vs pandoc ${pDocx.toFixed(0)} ms = ${(docx / pDocx).toFixed(2)}x`);
  }
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(work, { recursive: true, force: true });
}
