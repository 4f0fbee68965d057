// Prints table grid figures in Debian's Chromium against the static export
// (build first: npx next build): open-to-grid (click on a rendered table to
// a live cell), keystroke-to-paint in a cell against a bare CodeMirror
// editor, and inserting a column end to end, for a 10 × 12 and a 200 × 12
// table. Run: node bench/table.bench.mjs (ROUNDS=n)
import { spawn } from "node:child_process";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { buildCanvasHarness, openCanvasHarness } from "../e2e/harness/canvas.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const port = Number(process.env.BENCH_PORT ?? 4398);
const rounds = Number(process.env.ROUNDS ?? 9);

function table(rows, columns) {
  const line = (cells) => `| ${cells.join(" | ")} |`;
  const out = [line(Array.from({ length: columns }, (_, j) => `Column ${j + 1}`))];
  out.push(line(Array.from({ length: columns }, () => "---")));
  for (let i = 1; i < rows; i++) {
    out.push(line(Array.from({ length: columns }, (_, j) => (j % 4 === 1 ? `**${i * j}**` : j % 4 === 2 ? `\`v${i}\`` : `cell ${i}.${j}`))));
  }
  return out.join("\n");
}

const doc = (rows) => ["# Tables", "", "A paragraph before the table.", "", table(rows, 12), "", "After."].join("\n");
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (ms) => `${ms.toFixed(2)} ms`;

await buildCanvasHarness();
const server = spawn(process.execPath, ["e2e/serve.mjs", "--port", String(port)], { cwd: root, stdio: "ignore" });
await new Promise((r) => setTimeout(r, 600));
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--headless", "--no-sandbox", "--disable-gpu"] });

// In-page probes: time from an input event to the next painted frame once
// its effect is in the page.
const PROBES = () => {
  const w = window;
  w.__marks = [];
  const afterPaint = (t0, label) =>
    requestAnimationFrame(() => setTimeout(() => w.__marks.push({ label, ms: performance.now() - t0 })));
  const when = (test, t0, label) => {
    const look = () => (test() ? afterPaint(t0, label) : requestAnimationFrame(look));
    look();
  };
  document.addEventListener("keydown", (e) => afterPaint(e.timeStamp, "key"), true);
  document.addEventListener(
    "pointerdown",
    (e) => {
      const t0 = e.timeStamp;
      const grid = document.querySelector('.tq-edit[data-kind="table"]');
      if (!grid) {
        const el = () => document.activeElement;
        when(() => el()?.classList.contains("cm-content") && el().closest(".tq-edit"), t0, "open");
      } else if (e.target.closest?.(".tq-tools")) {
        const before = grid.querySelectorAll("thead th").length;
        when(() => grid.querySelectorAll("thead th").length > before, t0, "column");
      }
    },
    true,
  );
};

async function page(text) {
  const p = await browser.newPage({ viewport: { width: 1300, height: 900 } });
  await openCanvasHarness(p, `http://127.0.0.1:${port}`);
  await p.waitForFunction(() => window.__canvasHarness !== undefined);
  await p.evaluate((t) => window.__canvasHarness.load(t), text);
  await p.waitForSelector('.tq-canvas .tq-block[data-kind="table"]');
  await p.evaluate(PROBES);
  return p;
}

const takeMarks = (p, label) =>
  p.evaluate((l) => {
    const got = window.__marks.filter((m) => m.label === l).map((m) => m.ms);
    window.__marks = [];
    return got;
  }, label);

async function gridFigures(rows) {
  const p = await page(doc(rows));
  const opens = [];
  const paragraph = [];
  const keys = [];
  const columns = [];
  for (let i = 0; i < rounds; i++) {
    // Reference: opening the paragraph above in its editor.
    await p.locator('.tq-canvas article .tq-block:not(.tq-edit)[data-kind="paragraph"]').first().click();
    await p.waitForTimeout(60);
    paragraph.push(...(await takeMarks(p, "open")));
    await p.keyboard.press("Escape");
    await p.waitForTimeout(60);
    await takeMarks(p, "key");
    await p.locator('.tq-canvas article .tq-block:not(.tq-edit)[data-kind="table"] tbody tr td').nth(3).click();
    await p.waitForSelector('.tq-edit[data-kind="table"] [data-active] .cm-content');
    await p.waitForTimeout(100);
    opens.push(...(await takeMarks(p, "open")));
    for (let k = 0; k < 5; k++) {
      await p.keyboard.press("x");
      await p.waitForTimeout(30);
    }
    keys.push(...(await takeMarks(p, "key")));
    await p.getByRole("toolbar", { name: "Table" }).getByRole("button", { name: "Column" }).click();
    await p.waitForTimeout(150);
    columns.push(...(await takeMarks(p, "column")));
    // Close without writing: undo the column and the typing, then leave.
    await p.keyboard.press("Control+z");
    await p.keyboard.press("Control+z");
    await p.keyboard.press("Escape");
    await p.waitForSelector('.tq-edit[data-kind="table"]', { state: "detached" });
    await p.evaluate((t) => window.__canvasHarness.load(t), doc(rows));
    await p.waitForTimeout(100);
    await takeMarks(p, "key");
  }
  await p.close();
  return { open: median(opens), paragraph: median(paragraph), key: median(keys), column: median(columns) };
}

async function bareKeys() {
  const p = await page(doc(2));
  await p.evaluate(() => window.__canvasHarness.bare("cell 1.3"));
  await p.waitForSelector(".tq-bare-editor .cm-content");
  await p.click(".tq-bare-editor .cm-content");
  await p.evaluate(() => (window.__marks = []));
  for (let k = 0; k < rounds * 5; k++) {
    await p.keyboard.press("x");
    await p.waitForTimeout(30);
  }
  const keys = await takeMarks(p, "key");
  await p.close();
  return median(keys);
}

try {
  const bare = await bareKeys();
  console.log(`bare CodeMirror editor: keystroke-to-paint ${fmt(bare)}`);
  for (const rows of [10, 200]) {
    const f = await gridFigures(rows);
    console.log(`${rows} x 12 table:`);
    console.log(`  open-to-grid        ${fmt(f.open)}  (${(f.open / f.paragraph).toFixed(2)}x opening a paragraph, ${fmt(f.paragraph)})`);
    console.log(`  keystroke-to-paint  ${fmt(f.key)}  (${(f.key / bare).toFixed(2)}x bare; target 1.2x)`);
    console.log(`  insert a column     ${fmt(f.column)}  (${(f.column / f.key).toFixed(2)}x a keystroke)`);
  }
} finally {
  await browser.close();
  server.kill();
}
