// Prints figures of the canvas's hover tools and reading modes in Debian's
// Chromium against the static export (build first: npx next build):
// - pointer moves over blocks and the spaces between them (the tools placed,
//   the gap line found), per move until the next paint, at 10 and 5,000 blocks,
//   against the same frames without the move and against the small draft;
// - scrolling in 300 px steps with focus mode on against the same steps with it
//   off (the section tracking runs in both), at both sizes.
// Run: node bench/hover.bench.mjs (ROUNDS=n, SIZES=10,5000)
import { spawn } from "node:child_process";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { buildCanvasHarness, openCanvasHarness } from "../e2e/harness/canvas.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const port = Number(process.env.BENCH_PORT ?? 4398);
const rounds = Number(process.env.ROUNDS ?? 5);
const sizes = (process.env.SIZES ?? "10,5000").split(",").filter(Boolean).map(Number);

function generate(blocks) {
  const out = ["# Generated draft", ""];
  for (let i = 1; i < blocks; i++) {
    switch (i % 4) {
      case 0: out.push(`## Section ${i}`, ""); break;
      case 1: out.push(`Paragraph ${i} with **bold** and *emphasis* that runs on for a few more words.`, ""); break;
      case 2: out.push("| a | b |", "| --- | --- |", `| ${i} | ${i * 2} |`, ""); break;
      default: out.push("```js", `const n${i} = ${i};`, "```", ""); break;
    }
  }
  return out.join("\n");
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ratio = (a, b) => `${(a / b).toFixed(2)}x`;

await buildCanvasHarness();
const server = spawn(process.execPath, ["e2e/serve.mjs", "--port", String(port)], { cwd: root, stdio: "ignore" });
await new Promise((r) => setTimeout(r, 600));
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--headless", "--no-sandbox", "--disable-gpu"] });

async function figures(blocks) {
  const p = await browser.newPage({ viewport: { width: 1100, height: 900 } });
  await openCanvasHarness(p, `http://127.0.0.1:${port}`);
  await p.waitForFunction(() => window.__canvasHarness !== undefined);
  await p.evaluate((t) => window.__canvasHarness.load(t), generate(blocks));
  await p.waitForFunction(() => !document.querySelector(".tq-canvas [data-pending]"), null, { timeout: 300000 });
  const moves = [];
  const idle = [];
  const scrollOn = [];
  const scrollOff = [];
  for (let r = 0; r < rounds; r++) {
    for (const [dispatch, into] of [[true, moves], [false, idle]]) into.push(
      await p.evaluate(async (dispatch) => {
        const frame = () => new Promise((res) => requestAnimationFrame(() => setTimeout(res)));
        const scroller = document.querySelector(".tq-canvas");
        const x = scroller.getBoundingClientRect().left + scroller.clientWidth / 2;
        const t0 = performance.now();
        for (let y = 20; y < 880; y += 9) {
          const target = document.elementFromPoint(x, y) ?? scroller;
          if (dispatch) target.dispatchEvent(new MouseEvent("mousemove", { clientX: x, clientY: y, bubbles: true }));
          await frame();
        }
        return (performance.now() - t0) / Math.ceil(860 / 9);
      }, dispatch),
    );
    for (const [on, into] of [[true, scrollOn], [false, scrollOff]]) {
      await p.evaluate((f) => window.__canvasHarness.settings({ focus: f }), on);
      into.push(
        await p.evaluate(async () => {
          const frame = () => new Promise((res) => requestAnimationFrame(() => setTimeout(res)));
          const scroller = document.querySelector(".tq-canvas");
          scroller.scrollTop = 0;
          await frame();
          const t0 = performance.now();
          for (let i = 0; i < 30; i++) {
            scroller.scrollTop += 300;
            await frame();
          }
          return (performance.now() - t0) / 30;
        }),
      );
    }
  }
  await p.close();
  return { move: median(moves), idle: median(idle), on: median(scrollOn), off: median(scrollOff) };
}

try {
  const results = new Map();
  for (const n of sizes) results.set(n, await figures(n));
  const small = results.get(sizes[0]);
  for (const [n, f] of results) {
    console.log(
      `${n} blocks: pointer move ${f.move.toFixed(2)} ms, ${ratio(f.move, f.idle)} of a frame without it, ` +
        `${ratio(f.move, small.move)} of ${sizes[0]} blocks; ` +
        `scroll step with focus mode ${f.on.toFixed(2)} ms, ${ratio(f.on, f.off)} of the step without it`,
    );
  }
} finally {
  await browser.close();
  server.kill();
}
