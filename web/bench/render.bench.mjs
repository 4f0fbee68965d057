// Opening a long draft: time to the first painted screen and to every block
// ready, for the progressive path (parse, sanitise what is on screen, the
// rest in idle time) against a plain markdown-it render of the same text and
// against sanitising every block before the first paint.
// Run: node bench/render.bench.mjs   (needs `npx next build` for web/out)
import { chromium } from "playwright-core";
import { spawn } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { buildHarness } from "../e2e/harness/build.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const web = path.resolve(here, "..");
const PORT = 4199;
const RUNS = Number(process.env.BENCH_RUNS ?? 3);

/** About 1 MB and 5,000 blocks of the kind of draft chat assistants write. */
function draft() {
  const parts = [];
  let n = 0;
  while (parts.join("\n\n").length < 1_000_000) {
    n++;
    const k = n % 10;
    if (k === 0) parts.push(`## Section ${n}: notes on **item ${n}**`);
    else if (k === 3) parts.push(`- first point about \`value_${n}\`\n- second point with [a link](https://example.test/${n})\n- third point`);
    else if (k === 5) parts.push("```js\nfunction f" + n + "(a, b) {\n  return a + b * " + n + ";\n}\n```");
    else if (k === 7) parts.push(`| Name | Value | Note |\n|---|---|---|\n| a${n} | ${n} | *fine* |\n| b${n} | ${n * 2} | ok |`);
    else if (k === 8) parts.push(`> A quoted remark, number ${n}, with ~~struck~~ words and ==marks==.`);
    else parts.push(`Paragraph ${n} carries ordinary prose with *emphasis*, **strong words**, \`inline code\`, a footnote-like marker and an image ![pic](pics/${n}.png) so the policy has work to do. It runs on for a while to look like a real paragraph of a long answer.`);
  }
  return parts.join("\n\n");
}

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

const server = spawn(process.execPath, [path.join(web, "e2e", "serve.mjs"), "--port", String(PORT)], { stdio: "ignore" });
try {
  const harness = await buildHarness();
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking"],
  });
  const page = await browser.newPage({ viewport: { width: 1080, height: 760 } });
  await page.route("**/*", (r) => (new URL(r.request().url()).hostname === "127.0.0.1" ? r.continue() : r.abort()));
  for (let i = 0; i < 50; i++) {
    try {
      await page.goto(`http://127.0.0.1:${PORT}/`); // the landing page: same stylesheets, no app at work
      break;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  await page.addScriptTag({ path: harness });
  const text = draft();

  const runOnce = (mode) =>
    page.evaluate(
      async ({ text, mode }) => {
        const tq = window.__tq;
        const paint = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        document.getElementById("bench")?.remove();
        tq.renderCache.clear();
        await paint();
        const host = document.createElement("div");
        host.id = "bench";
        host.className = "tq-canvas";
        host.style.cssText = "position:fixed;inset:0;overflow:auto;background:#fff;z-index:50";
        const pageEl = document.createElement("div");
        pageEl.className = "tq-page md-doc";
        host.appendChild(pageEl);
        document.body.appendChild(host);
        const policy = { remoteImages: false, resolveImage: () => null, tone: "light" };
        const keyInput = { remoteImages: false, path: null, diagramVersion: 0, tone: "light", imageRoot: "" };
        const t0 = performance.now();
        if (mode === "raw") {
          pageEl.innerHTML = tq.rawRender(text);
          await paint();
          return { first: performance.now() - t0, all: performance.now() - t0, blocks: 0 };
        }
        const parsed = tq.parseDocument(text);
        const blocks = parsed.blocks;
        const render = (b) => tq.sanitizeHtml(b.html, policy, tq.renderCacheKey(b, keyInput));
        const views = blocks.map((b) => {
          const el = document.createElement("div");
          el.className = "tq-block";
          el.dataset.kind = b.kind;
          return el;
        });
        if (mode === "eager") {
          blocks.forEach((b, i) => (views[i].innerHTML = render(b)));
          pageEl.append(...views);
          await paint();
          return { first: performance.now() - t0, all: performance.now() - t0, blocks: blocks.length };
        }
        const view = new tq.ProgressiveRender(blocks, render);
        let shown = 0;
        const fill = () => {
          for (const i of view.takeReady()) {
            views[i].innerHTML = view.html(i);
            views[i].style.minHeight = "";
            shown++;
          }
        };
        blocks.forEach((b, i) => (views[i].style.minHeight = tq.pendingHeight(b)));
        fill();
        pageEl.append(...views);
        await paint();
        const first = performance.now() - t0;
        await new Promise((resolve) => {
          if (view.done) return resolve();
          view.subscribe(() => {
            fill();
            if (view.done) resolve();
          });
        });
        await paint();
        return { first, all: performance.now() - t0, blocks: blocks.length, shown };
      },
      { text, mode },
    );

  const results = {};
  for (const mode of ["raw", "eager", "progressive"]) {
    const runs = [];
    for (let i = 0; i < RUNS; i++) runs.push(await runOnce(mode));
    results[mode] = { first: median(runs.map((r) => r.first)), all: median(runs.map((r) => r.all)), blocks: runs[0].blocks };
  }
  await browser.close();

  const f = (ms) => `${ms.toFixed(0).padStart(6)} ms`;
  console.log(`draft: ${(text.length / 1e6).toFixed(2)} MB, ${results.progressive.blocks} blocks, median of ${RUNS} runs (Chromium)`);
  console.log(`raw markdown-it render + paint        first screen ${f(results.raw.first)}   all ${f(results.raw.all)}`);
  console.log(`sanitise every block, then paint      first screen ${f(results.eager.first)}   all ${f(results.eager.all)}`);
  console.log(`progressive                            first screen ${f(results.progressive.first)}   all ${f(results.progressive.all)}`);
  console.log(`progressive / raw: first screen ${(results.progressive.first / results.raw.first).toFixed(2)}x (target <= 2x), all blocks ${(results.progressive.all / results.raw.all).toFixed(2)}x (target <= 4x)`);
} finally {
  server.kill();
}
