// Prints the PDF inspector's layout time in Debian's Chromium against the
// static export (build first: npx next build): a 10-block note and a document
// of about 50 pages with tables, code and math, the second as a ratio to the
// first and per page. Each figure is the median of ROUNDS relayouts (the
// page-numbers switch), timed inside the page until the new pages are shown.
// Run: node bench/pdf.bench.mjs (ROUNDS=n, SECTIONS=n for the long document)
import { spawn } from "node:child_process";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { openDropped } from "./open-dropped.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const port = Number(process.env.BENCH_PORT ?? 4398);
const rounds = Number(process.env.ROUNDS ?? 5);
const sections = Number(process.env.SECTIONS ?? 58);

function longDocument(n) {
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

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = spawn(process.execPath, ["e2e/serve.mjs", "--port", String(port)], { cwd: root, stdio: "ignore" });
await new Promise((r) => setTimeout(r, 600));
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--headless", "--no-sandbox", "--disable-gpu"] });

async function measure(text) {
  const page = await openDropped(browser, port, text);
  await page.keyboard.press("Control+p");
  await page.waitForSelector("#pdf-root .pdf-pages[data-zoomed]", { timeout: 300_000 });
  const times = [];
  let pages = 0;
  for (let i = 0; i < rounds; i++) {
    const r = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const root = document.getElementById("pdf-root");
          const list = root.querySelector(".pdf-pages");
          root.querySelector(".pagedjs_pages").dataset.old = "1";
          const t0 = performance.now();
          root.querySelector('[role=switch][aria-label="Page numbers"]').click();
          const tick = () => {
            if (root.querySelector(".pagedjs_pages:not([data-old])") && list.hasAttribute("data-zoomed")) {
              resolve({ ms: performance.now() - t0, pages: root.querySelectorAll(".pagedjs_page").length });
            } else setTimeout(tick, 5);
          };
          tick();
        }),
    );
    times.push(r.ms);
    pages = r.pages;
  }
  await page.close();
  return { ms: median(times), pages };
}

try {
  const small = await measure(note);
  const large = await measure(longDocument(sections));
  console.log(`layout, ${small.pages}-page note (10 blocks): ${small.ms.toFixed(0)} ms`);
  console.log(
    `layout, ${large.pages}-page document: ${large.ms.toFixed(0)} ms, ${(large.ms / large.pages).toFixed(1)} ms a page, ` +
      `${(large.ms / small.ms).toFixed(1)}x the note for ${large.pages}x the pages`,
  );
} finally {
  await browser.close();
  server.kill();
}
