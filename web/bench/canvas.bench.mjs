// Prints block-editing figures of the canvas in Debian's Chromium against the
// static export (build first: npx next build): click-to-caret on a block,
// keystroke-to-paint in the open editor against a bare CodeMirror editor at
// 10 and 5,000 blocks, and the commit of one block against a parse plus
// check of the whole document. Run: node bench/canvas.bench.mjs (ROUNDS=n)
import { spawn } from "node:child_process";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { buildCanvasHarness, openCanvasHarness } from "../e2e/harness/canvas.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const port = Number(process.env.BENCH_PORT ?? 4399);
const rounds = Number(process.env.ROUNDS ?? 15);

function generate(blocks) {
  const out = ["# Generated draft", ""];
  for (let i = 1; i < blocks; i++) {
    switch (i % 6) {
      case 0: out.push(`## Section ${i}`, ""); break;
      case 1: out.push(`Paragraph ${i} with **bold**, *emphasis*, \`code\` and a [link](https://example.com/${i}).`, ""); break;
      case 2: out.push(`- item ${i}`, `- [ ] task ${i}`, `- [x] done ${i}`, ""); break;
      case 3: out.push("```js", `const n${i} = ${i};`, "```", ""); break;
      case 4: out.push("| a | b |", "| --- | --- |", `| ${i} | ${i * 2} |`, ""); break;
      default: out.push(`> Quote ${i} that runs on for a few words.`, ""); break;
    }
  }
  return out.join("\n");
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (ms) => `${ms.toFixed(2)} ms`;

await buildCanvasHarness();
const server = spawn(process.execPath, ["e2e/serve.mjs", "--port", String(port)], { cwd: root, stdio: "ignore" });
await new Promise((r) => setTimeout(r, 600));
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--headless", "--no-sandbox", "--disable-gpu"] });

// In-page probes: time from an input event to the next painted frame.
const PROBES = () => {
  const w = window;
  w.__marks = [];
  const afterPaint = (t0, label) =>
    requestAnimationFrame(() => setTimeout(() => w.__marks.push({ label, ms: performance.now() - t0 })));
  document.addEventListener("keydown", (e) => afterPaint(e.timeStamp, e.key === "Escape" ? "commit" : "key"), true);
  document.addEventListener(
    "pointerdown",
    (e) => {
      const t0 = e.timeStamp;
      const seen = () => {
        const el = document.activeElement;
        if (el && el.closest(".tq-edit") && el.classList.contains("cm-content")) afterPaint(t0, "caret");
        else requestAnimationFrame(seen);
      };
      requestAnimationFrame(seen);
    },
    true,
  );
};

async function page(doc) {
  const p = await browser.newPage({ viewport: { width: 1100, height: 900 } });
  await openCanvasHarness(p, `http://127.0.0.1:${port}`);
  await p.waitForFunction(() => window.__canvasHarness !== undefined);
  await p.evaluate((t) => window.__canvasHarness.load(t), doc);
  await p.waitForFunction(() => !document.querySelector(".tq-canvas [data-pending]"), null, { timeout: 120000 });
  await p.evaluate(PROBES);
  return p;
}

const takeMarks = (p, label) =>
  p.evaluate((l) => {
    const got = window.__marks.filter((m) => m.label === l).map((m) => m.ms);
    window.__marks = [];
    return got;
  }, label);

async function editingFigures(blocks) {
  const doc = generate(blocks);
  const p = await page(doc);
  // A paragraph in the middle of the document.
  const paragraphs = p.locator('.tq-canvas article > .tq-block[data-kind="paragraph"]');
  const target = paragraphs.nth(Math.floor((await paragraphs.count()) / 2));
  const clicks = [];
  const keys = [];
  const commits = [];
  const parses = [];
  for (let i = 0; i < rounds; i++) {
    await target.scrollIntoViewIfNeeded();
    await target.click();
    await p.waitForTimeout(50);
    clicks.push(...(await takeMarks(p, "caret")));
    for (let k = 0; k < 5; k++) {
      await p.keyboard.press("x");
      await p.waitForTimeout(30);
    }
    keys.push(...(await takeMarks(p, "key")));
    await p.keyboard.press("Escape");
    await p.waitForTimeout(80);
    commits.push(...(await takeMarks(p, "commit")));
    parses.push(await p.evaluate(() => window.__canvasHarness.parseAndCheck()));
  }
  const blockCount = await p.locator(".tq-canvas article > .tq-block").count();
  await p.close();
  return { blockCount, click: median(clicks), key: median(keys), commit: median(commits), parse: median(parses) };
}

async function bareKeys(blocks) {
  const p = await page(generate(10));
  const text = generate(blocks).split("\n")[2];
  await p.evaluate((t) => window.__canvasHarness.bare(t), text);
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
  const bare = await bareKeys(10);
  console.log(`bare CodeMirror editor: keystroke-to-paint ${fmt(bare)}`);
  for (const n of [10, 5000]) {
    const f = await editingFigures(n);
    console.log(`${n} blocks (${f.blockCount} shown):`);
    console.log(`  click-to-caret      ${fmt(f.click)}`);
    console.log(`  keystroke-to-paint  ${fmt(f.key)}  (${(f.key / bare).toFixed(2)}x bare; target 1.2x)`);
    console.log(`  commit one block    ${fmt(f.commit)}  vs parse+check ${fmt(f.parse)}  (${(f.commit / f.parse).toFixed(2)}x; target 2x)`);
  }
} finally {
  await browser.close();
  server.kill();
}
