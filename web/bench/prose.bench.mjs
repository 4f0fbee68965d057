// Prints keystroke-to-paint figures of the prose editor (live rendering on)
// in Debian's Chromium against the static export (build first: npx next
// build): the editor holding a 3-line paragraph, a 300-item list and a
// paragraph of 40 formulas, each in a 10-block and a 5,000-block document,
// as a ratio to a bare CodeMirror editor holding the same text in the same
// page (target 1.2x). Run: node bench/prose.bench.mjs (ROUNDS=n)
import { spawn } from "node:child_process";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { buildCanvasHarness, openCanvasHarness } from "../e2e/harness/canvas.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const port = Number(process.env.BENCH_PORT ?? 4398);
const rounds = Number(process.env.ROUNDS ?? 9);

const contents = {
  "3-line paragraph": [
    "A paragraph of three lines with **bold**, *emphasis* and a [link](https://example.com/a),",
    "then `code`, ==a highlight== and an entity &amp; an emoji :smile: on the second,",
    "and a third line that ends the paragraph.",
  ].join("\n"),
  "300-item list": Array.from({ length: 300 }, (_, i) => (i % 3 === 2 ? `- [ ] task ${i} with *words*` : `- item ${i} with **bold**`)).join("\n"),
  "40 formulas": Array.from({ length: 40 }, (_, i) => `term $x_{${i}}^2 + \\frac{${i}}{2}$`).join(" and ") + ".",
};

function filler(blocks) {
  const out = [];
  for (let i = 0; i < blocks; i++) {
    switch (i % 4) {
      case 0: out.push(`## Section ${i}`, ""); break;
      case 1: out.push(`Paragraph ${i} with **bold** and a [link](https://example.com/${i}).`, ""); break;
      case 2: out.push(`- item ${i}`, `- item ${i + 1}`, ""); break;
      default: out.push(`> Quote ${i}.`, ""); break;
    }
  }
  return out;
}

/** A document of `blocks` blocks with `content` in the middle; answers the text and the content's line. */
function documentWith(content, blocks) {
  const before = filler(Math.floor((blocks - 1) / 2));
  const after = filler(blocks - 1 - Math.floor((blocks - 1) / 2));
  return { text: [...before, content, "", ...after].join("\n"), line: before.length };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (ms) => `${ms.toFixed(2)} ms`;
const ratio = (a, b) => `${(a / b).toFixed(2)}x`;

await buildCanvasHarness();
const server = spawn(process.execPath, ["e2e/serve.mjs", "--port", String(port)], { cwd: root, stdio: "ignore" });
await new Promise((r) => setTimeout(r, 600));
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--headless", "--no-sandbox", "--disable-gpu"] });

// Time from a key's event to the next painted frame.
const PROBES = () => {
  window.__marks = [];
  document.addEventListener(
    "keydown",
    (e) => {
      const t0 = e.timeStamp;
      requestAnimationFrame(() => setTimeout(() => window.__marks.push(performance.now() - t0)));
    },
    true,
  );
};

async function typeAndMeasure(p) {
  await p.evaluate(() => (window.__marks = []));
  for (let k = 0; k < rounds * 3; k++) {
    await p.keyboard.press("x");
    await p.waitForTimeout(30);
  }
  return median(await p.evaluate(() => window.__marks.slice(1)));
}

async function figures(content, blocks) {
  const p = await browser.newPage({ viewport: { width: 1100, height: 900 } });
  await openCanvasHarness(p, `http://127.0.0.1:${port}`);
  await p.waitForFunction(() => window.__canvasHarness !== undefined);
  const doc = documentWith(content, blocks);
  await p.evaluate((t) => window.__canvasHarness.load(t), doc.text);
  await p.waitForFunction(() => !document.querySelector(".tq-canvas [data-pending]"), null, { timeout: 300000 });
  await p.evaluate(PROBES);
  await p.evaluate((l) => window.__canvasHarness.focus(l, true), doc.line);
  await p.waitForSelector(".tq-edit.tq-live .cm-content:focus");
  const prose = await typeAndMeasure(p);
  await p.keyboard.press("Escape");
  await p.evaluate((t) => window.__canvasHarness.bare(t), content);
  await p.waitForSelector(".tq-bare-editor .cm-content");
  await p.click(".tq-bare-editor .cm-content");
  await p.keyboard.press("Control+End");
  const bare = await typeAndMeasure(p);
  await p.close();
  return { prose, bare };
}

try {
  for (const [name, content] of Object.entries(contents)) {
    for (const blocks of [10, 5000]) {
      const f = await figures(content, blocks);
      console.log(
        `prose editor, ${name}, ${blocks} blocks: keystroke-to-paint ${fmt(f.prose)}, bare CodeMirror ${fmt(f.bare)} (${ratio(f.prose, f.bare)}; target 1.2x)`,
      );
    }
  }
} finally {
  await browser.close();
  server.kill();
}
