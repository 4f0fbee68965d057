// Prints how long Debian's Chromium takes to draw documents made of many
// small blocks (build first: npx next build): 5,000, 10,000 and 20,000 ATX
// headings, setext headings and task lines, each opened on the document
// screen and timed from the drop of the file until the page has drawn every
// block and two frames have passed. Beside each size: the growth against
// the size before (the size doubles, so linear growth keeps it near 2).
// Run: node bench/drawing.bench.mjs (SIZES=5000,10000 KINDS=atx,task;
// JSON=1 prints the figures as JSON for tests/bench/drawing.py)
import { spawn } from "node:child_process";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = fileURLToPath(new URL("..", import.meta.url));
const port = Number(process.env.BENCH_PORT ?? 4398);
const sizes = (process.env.SIZES ?? "5000,10000,20000").split(",").filter(Boolean).map(Number);
const kinds = (process.env.KINDS ?? "atx,setext,task").split(",").filter(Boolean);
const json = process.env.JSON === "1";

/** The documents, shared with tests/bench/drawing.py (same text byte for byte). */
export const makers = {
  atx: (n) => Array.from({ length: n }, (_, i) => `# h${i}`).join("\n\n") + "\n",
  setext: (n) => Array.from({ length: n }, (_, i) => `a${i}\n=`).join("\n\n") + "\n",
  task: (n) => Array.from({ length: n }, () => "- [ ] x").join("\n") + "\n",
};

const SETTLED = () => {
  const article = document.querySelector(".tq-canvas article");
  return !!article && !article.hasAttribute("aria-busy") && !document.querySelector(".tq-canvas [data-pending]") && !!article.querySelector(".tq-block");
};

async function drawTime(browser, text) {
  const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
  await page.goto(`http://127.0.0.1:${port}/app`);
  await page.evaluate(() => localStorage.setItem("edge-tip", "1"));
  await page.locator("main#main .tq-dash-title").waitFor({ timeout: 60_000 });
  const ms = await page.evaluate(
    ([t, settled]) =>
      new Promise((resolve) => {
        const isSettled = new Function(`return (${settled})()`);
        const data = new DataTransfer();
        data.items.add(new File([t], "Drawing.md", { type: "text/markdown" }));
        const t0 = performance.now();
        window.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
        const poll = () => {
          if (!isSettled()) return void setTimeout(poll, 20);
          requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - t0)));
        };
        setTimeout(poll, 20);
      }),
    [text, SETTLED.toString()],
  );
  await page.close();
  return ms;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const server = spawn(process.execPath, ["e2e/serve.mjs", "--port", String(port)], { cwd: root, stdio: "ignore" });
  await new Promise((r) => setTimeout(r, 600));
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu"],
  });
  const out = {};
  try {
    if (!json) console.log("drawing time in Chromium, from the drop to every block drawn; growth per doubling (linear: 2.0x)");
    for (const kind of kinds) {
      out[kind] = {};
      let before = null;
      for (const n of sizes) {
        const ms = await drawTime(browser, makers[kind](n));
        out[kind][n] = ms;
        if (!json) console.log(`${kind.padEnd(7)} ${String(n).padStart(6)}  ${ms.toFixed(0).padStart(7)} ms${before ? `  growth ${(ms / before).toFixed(2)}x` : ""}`);
        before = ms;
      }
    }
  } finally {
    await browser.close();
    server.kill();
  }
  if (json) console.log(JSON.stringify(out));
}
