// Prints the PDF inspector's layout figures in Debian's Chromium against the
// static export (build first: npx next build), for a 10-block note (1 page)
// and for documents of about 50 and 200 pages with tables, code and math:
// the layout time (opening the inspector, until every page is checked), the
// 200-page layout as a ratio to the 50-page one (flat cost per page: at most
// 4.5x), the time to the first page drawn (at most 1 s for 50 pages) and the
// longest stretch the page could not answer (under 200 ms).
// Run: node bench/pdf.bench.mjs (SECTIONS="58 232" for the long documents;
// JSON=1 prints one JSON line instead, for tests/bench/pdf_export.py; STEPS=1
// adds the time of each of the layout's steps, the long stretches and the
// per-page medians of filling a page and of the time between two pages).
import { spawn } from "node:child_process";
import fs from "node:fs";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { openDropped } from "./open-dropped.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const port = Number(process.env.BENCH_PORT ?? 4398);
const sections = (process.env.SECTIONS ?? "58 232").split(/\s+/).filter(Boolean).map(Number);
const probe = fs.readFileSync(new URL("./pdf-layout-probe.js", import.meta.url), "utf8");

/** The benchmark document; tests/bench/pdf_export.py builds the same text. */
export function longDocument(n) {
  const out = ["# Harvest ledger", ""];
  for (let s = 1; s <= n; s++) {
    const rows = Array.from({ length: 14 }, (_, i) => `| Field ${s}.${i + 1} | ${(i + 1) * 17} t | ${(i + 1) * 3}% | plot ${i + 1} |`);
    out.push(
      `## Section ${s}`, "",
      `The harvest of block ${s} was weighed at the gate and logged by hand, then checked against the scale's own tally before the carts went on.`, "",
      "| Field | Weight | Moisture | Note |", "|---|---:|---:|---|", ...rows, "",
      "```python", `def total_${s}(rows):`, "    kept = [r for r in rows if r.ok]", "    return sum(r.weight for r in kept)", "```", "",
      "$$", `W_{${s}} = \\sum_{i=1}^{14} w_i \\cdot (1 - m_i)`, "$$", "",
    );
  }
  return out.join("\n");
}
const note = "# Short note\n\n" + Array.from({ length: 9 }, (_, i) => `Paragraph ${i} of the note.`).join("\n\n") + "\n";

const server = spawn(process.execPath, ["e2e/serve.mjs", "--port", String(port)], { cwd: root, stdio: "ignore" });
await new Promise((r) => setTimeout(r, 600));
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--headless", "--no-sandbox", "--disable-gpu"] });

async function measure(text) {
  const page = await openDropped(browser, port, text);
  await page.evaluate(probe);
  await page.keyboard.press("Control+p"); // opens the inspector in a browser
  const handle = await page.waitForFunction(() => window.__pdfProbe.done !== null && window.__pdfProbe.first >= 0 && window.__pdfProbe, null, {
    timeout: 1_800_000,
    polling: 100,
  });
  const figures = await handle.jsonValue();
  await page.close();
  return figures;
}

try {
  const results = { note: await measure(note) };
  for (const n of sections) results[n] = await measure(longDocument(n));
  if (process.env.JSON) {
    console.log(JSON.stringify(results));
  } else {
    const [fifty, twoHundred] = sections.map((n) => results[n]);
    for (const [name, r] of Object.entries(results)) {
      console.log(
        `${name === "note" ? "note" : `${name} sections`}: ${r.pages} pages laid out in ${r.done.toFixed(0)} ms ` +
          `(${(r.done / r.pages).toFixed(0)} ms a page), first page drawn at ${r.first.toFixed(0)} ms, longest task ${r.longest.toFixed(0)} ms`,
      );
      if (process.env.STEPS) {
        console.log(`  steps (ms): ${Object.entries(r.steps ?? {}).map(([k, v]) => `${k} ${v}`).join(", ")}`);
        console.log(`  stalls (at+ms): ${(r.stalls ?? []).map(([at, ms]) => `${at}+${ms}`).join(", ")}`);
        if (r.perPage?.fill != null) console.log(`  per page (median ms): filling ${r.perPage.fill}, from one page done to the next begun ${r.perPage.between}`);
      }
    }
    if (fifty && twoHundred) {
      console.log(
        `${twoHundred.pages} pages / ${fifty.pages} pages: ${(twoHundred.done / fifty.done).toFixed(2)}x the time ` +
          `for ${(twoHundred.pages / fifty.pages).toFixed(2)}x the pages (target at most 4.5x)`,
      );
    }
  }
} finally {
  await browser.close();
  server.kill();
}
