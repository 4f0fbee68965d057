// Prints block-editing figures of the canvas in Debian's Chromium against the
// static export (build first: npx next build), each as a ratio to a reference
// measured in the same run:
// - at 10, 1,000, 5,000 and 20,000 blocks: click-to-caret, the first
//   keystroke, keystroke-to-paint (against a bare CodeMirror editor), leaving
//   a block (from Escape to the painted frame that shows the block's new
//   text, in the page and through the browser's input as Playwright drives
//   it), undo and redo of that commit, each against the
//   10-block figure; the elements restyled by opening an editor and by the
//   first keystroke;
// - opening 1 MB and 10 MB drafts: first screen and every block ready,
//   against a plain markdown-it render of the same text plus paint; the
//   whole parse and check done, and the longest main-thread task after the
//   first screen against the 1 MB first screen; scrolling
//   700 px steps against the same step in a 10-block draft;
// - the JavaScript heap after 200 commits in the 5,000-block draft against
//   the heap after opening it.
// Run: node bench/canvas.bench.mjs (ROUNDS=n, SIZES=10,5000; OPEN=0 skips the
// large drafts, OPEN=10 adds the 10 MB draft, which takes many minutes;
// HEAP=0 skips the heap figures; TASKS=1 lists the longest tasks after the
// first screen of each draft opened; PROFILE=file.cpuprofile saves a
// processor profile of the last draft opened)
import { spawn } from "node:child_process";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { buildCanvasHarness, openCanvasHarness } from "../e2e/harness/canvas.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const port = Number(process.env.BENCH_PORT ?? 4399);
const rounds = Number(process.env.ROUNDS ?? 9);
const sizes = (process.env.SIZES ?? "10,1000,5000,20000").split(",").filter(Boolean).map(Number);
const withOpen = process.env.OPEN !== "0";
const withTenMb = process.env.OPEN === "10";
const withHeap = process.env.HEAP !== "0";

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

/** A generated draft of about `bytes` bytes. */
function generateBytes(bytes) {
  const per = generate(1000).length / 1000;
  return generate(Math.ceil(bytes / per));
}

const median = (xs) => (xs.length ? [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)] : NaN);
const fmt = (ms) => `${ms.toFixed(1)} ms`;
const ratio = (a, b) => `${(a / b).toFixed(2)}x`;
const mb = (bytes) => `${(bytes / 1048576).toFixed(1)} MB`;

await buildCanvasHarness();
const server = spawn(process.execPath, ["e2e/serve.mjs", "--port", String(port)], { cwd: root, stdio: "ignore" });
await new Promise((r) => setTimeout(r, 600));
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--js-flags=--expose-gc"],
});

// In-page probes: time from an input event to the next painted frame.
const PROBES = () => {
  const w = window;
  w.__marks = [];
  const afterPaint = (t0, label) =>
    requestAnimationFrame(() => setTimeout(() => w.__marks.push({ label, ms: performance.now() - t0 })));
  // Leaving a block: from the key to the painted frame that shows the block
  // rendered again with the new text (as many "x" as the bench typed, in
  // `__wantX`), however many frames that takes.
  const xs = (el) => (el.textContent.match(/x/g) ?? []).length;
  const leaving = (t0, line) => {
    const shown = () => {
      const el = document.querySelector(`.tq-canvas .tq-block[data-line="${line}"]:not(.tq-edit):not([data-pending])`);
      if (el && !document.querySelector(".tq-canvas .tq-edit") && xs(el) === w.__wantX)
        setTimeout(() => w.__marks.push({ label: "commit", ms: performance.now() - t0, at: performance.timeOrigin + performance.now() }));
      else requestAnimationFrame(shown);
    };
    requestAnimationFrame(shown);
  };
  document.addEventListener(
    "keydown",
    (e) => {
      if (e.key !== "Escape") return afterPaint(e.timeStamp, "key");
      const line = document.querySelector(".tq-canvas .tq-edit")?.getAttribute("data-line");
      if (line != null) leaving(e.timeStamp, line);
    },
    true,
  );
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
  w.__afterPaint = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r)));
};

async function newHarness() {
  const p = await browser.newPage({ viewport: { width: 1100, height: 900 } });
  await openCanvasHarness(p, `http://127.0.0.1:${port}`);
  await p.waitForFunction(() => window.__canvasHarness !== undefined);
  // EXTRA_CSS: a stylesheet added over the application's, to compare rules.
  if (process.env.EXTRA_CSS) await p.addStyleTag({ content: process.env.EXTRA_CSS });
  await p.evaluate(PROBES);
  return p;
}

async function page(doc) {
  const p = await newHarness();
  await p.evaluate((t) => window.__canvasHarness.load(t), doc);
  // Long texts show a first screen, then are parsed and rendered on in the background: wait for all of it.
  await p.waitForFunction(() => window.__canvasHarness.settled() && !document.querySelector(".tq-canvas [data-pending], .tq-canvas article[aria-busy]"), null, { timeout: 600000, polling: 200 });
  return p;
}

const takeMarks = (p, label) =>
  p.evaluate((l) => {
    const got = window.__marks.filter((m) => m.label === l).map((m) => m.ms);
    window.__marks = window.__marks.filter((m) => m.label !== l);
    return got;
  }, label);

/** Milliseconds from calling a harness action in the page to the next paint. */
const timed = (p, action) =>
  p.evaluate(async (a) => {
    const t0 = performance.now();
    window.__canvasHarness[a]();
    await window.__afterPaint();
    return performance.now() - t0;
  }, action);

/** Elements whose style the browser recalculated while `act` ran. */
async function restyled(p, act) {
  await browser.startTracing(p, { categories: ["devtools.timeline"] });
  await act();
  await p.waitForTimeout(100);
  const trace = JSON.parse((await browser.stopTracing()).toString());
  let elements = 0;
  for (const e of trace.traceEvents ?? []) {
    if (e.name !== "UpdateLayoutTree") continue;
    elements += e.args?.elementCount ?? e.args?.data?.elementCount ?? 0;
  }
  return elements;
}

async function editingFigures(blocks) {
  const doc = generate(blocks);
  const p = await page(doc);
  // A paragraph in the middle of the document.
  const paragraphs = p.locator('.tq-canvas article .tq-block:not(.tq-edit)[data-kind="paragraph"]');
  const target = paragraphs.nth(Math.floor((await paragraphs.count()) / 2));
  await target.scrollIntoViewIfNeeded();
  const openRestyle = await restyled(p, () => target.click());
  await p.waitForTimeout(50);
  const keyRestyle = await restyled(p, () => p.keyboard.press("x"));
  await p.keyboard.press("Escape");
  await p.waitForTimeout(100);
  await p.evaluate(() => (window.__marks = []));

  const f = { click: [], first: [], key: [], commit: [], commitOutside: [], undo: [], redo: [] };
  const xCount = () => target.evaluate((el) => (el.textContent.match(/x/g) ?? []).length);
  const n = blocks >= 20000 ? Math.max(3, Math.ceil(rounds / 2)) : rounds;
  for (let i = 0; i < n; i++) {
    await target.scrollIntoViewIfNeeded();
    const before = await xCount();
    await target.click();
    await p.waitForTimeout(50);
    f.click.push(...(await takeMarks(p, "caret")));
    for (let k = 0; k < 5; k++) {
      await p.keyboard.press("x");
      await p.waitForTimeout(30);
    }
    const keys = await takeMarks(p, "key");
    f.first.push(keys[0]);
    f.key.push(...keys.slice(1));
    await p.evaluate((want) => (window.__wantX = want), before + 5);
    // Through the browser's own input: from asking for the key to the frame.
    const pressed = Date.now();
    await p.keyboard.press("Escape");
    await p.waitForFunction(() => window.__marks.some((m) => m.label === "commit"), null, { polling: 20 });
    const [left] = await p.evaluate(() => {
      const got = window.__marks.filter((m) => m.label === "commit");
      window.__marks = window.__marks.filter((m) => m.label !== "commit");
      return got;
    });
    f.commit.push(left.ms);
    f.commitOutside.push(left.at - pressed);
    await p.waitForTimeout(80);
    f.undo.push(await timed(p, "undo"));
    await p.waitForTimeout(30);
    f.redo.push(await timed(p, "redo"));
    await p.waitForTimeout(30);
  }
  const blockCount = await p.locator(".tq-canvas article .tq-block:not(.tq-edit)").count();
  await p.close();
  const out = { blockCount, bytes: doc.length, openRestyle, keyRestyle };
  for (const [k, v] of Object.entries(f)) out[k] = median(v);
  return out;
}

async function bareKeys() {
  const p = await page(generate(10));
  const text = generate(10).split("\n")[2];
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

/**
 * Opens `doc`: first screen, every block ready, the whole parse and check
 * done, from the store taking the text; and the longest main-thread task
 * after the first screen.
 */
async function openFigures(doc) {
  const p = await newHarness();
  const cdp = process.env.PROFILE ? await p.context().newCDPSession(p) : null;
  const raw = await p.evaluate((t) => window.__canvasHarness.rawRender(t), doc);
  // The reference's page (a million elements for 10 MB) is garbage now: it is
  // collected before the draft opens, not timed as one of the draft's tasks.
  await p.evaluate(() => window.gc?.());
  if (cdp) {
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 500 });
    await cdp.send("Profiler.start");
  }
  const times = await p.evaluate(async (t) => {
    const tasks = [];
    const observer = new PerformanceObserver((list) => {
      for (const e of list.getEntries()) tasks.push({ start: e.startTime, ms: e.duration });
    });
    observer.observe({ type: "longtask" });
    // A few busy milliseconds under a name of their own mark the start in a profile.
    (function benchOpenStarts() {
      const until = performance.now() + 5;
      while (performance.now() < until);
    })();
    const t0 = performance.now();
    window.__canvasHarness.load(t);
    let first = null;
    let all = null;
    let settled = null;
    for (;;) {
      // Frames only until the first screen; then a poll that asks for no frame.
      if (first === null) await window.__afterPaint();
      else await new Promise((r) => setTimeout(r, 50));
      const now = performance.now() - t0;
      if (first === null && document.querySelector(".tq-canvas .tq-block:not([data-pending])")) first = now;
      // Every block: the whole text parsed and rendered, nothing drawn on the page waiting (far parts of the
      // page are drawn from the rendered blocks as the view reaches them).
      if (first !== null && all === null && window.__canvasHarness.parsedWhole() && !document.querySelector(".tq-canvas [data-pending], .tq-canvas article[aria-busy]")) all = now;
      if (first !== null && settled === null && window.__canvasHarness.settled()) settled = now;
      if ((all !== null && settled !== null) || now > 600000) break;
    }
    for (const e of observer.takeRecords()) tasks.push({ start: e.startTime, ms: e.duration });
    observer.disconnect();
    const now = performance.now() - t0;
    const after = tasks.filter((x) => x.start >= t0 + first);
    const longest = Math.max(0, ...after.map((x) => x.ms));
    // Tasks that started while the parse and the check ran.
    const whileParsing = Math.max(0, ...after.filter((x) => x.start < t0 + (settled ?? now)).map((x) => x.ms));
    const top = [...after].sort((a, b) => b.ms - a.ms).slice(0, 10).map((x) => ({ at: x.start - t0, ms: x.ms }));
    return { first: first ?? now, all: all ?? now, settled: settled ?? now, longest, whileParsing, top };
  }, doc);
  if (cdp) {
    const { profile } = await cdp.send("Profiler.stop");
    (await import("node:fs")).writeFileSync(process.env.PROFILE, JSON.stringify(profile));
  }
  if (process.env.TASKS) console.log(`  longest tasks (start after load, ms): ${times.top.map((x) => `${x.at.toFixed(0)}:${x.ms.toFixed(0)}`).join(" ")}`);
  return { p, raw, ...times };
}

async function scrollSteps(p, steps) {
  return p.evaluate(async (n) => {
    const el = document.querySelector(".tq-canvas");
    const out = [];
    for (let i = 0; i < n; i++) {
      const t0 = performance.now();
      el.scrollTop += 700;
      await window.__afterPaint();
      out.push(performance.now() - t0);
    }
    return out;
  }, steps);
}

async function heapFigures(blocks) {
  const doc = generate(blocks);
  const p = await page(doc);
  const cdp = await p.context().newCDPSession(p);
  const heap = async () => {
    await cdp.send("HeapProfiler.collectGarbage");
    return (await cdp.send("Runtime.getHeapUsage")).usedSize;
  };
  const opened = await heap();
  const lines = doc.split("\n");
  const paragraphLines = lines.flatMap((l, i) => (l.startsWith("Paragraph ") ? [i] : []));
  for (let i = 0; i < 200; i++) {
    const line = paragraphLines[(i * 7919) % paragraphLines.length];
    await p.evaluate(
      async ([l, t]) => {
        window.__canvasHarness.editLine(l, t);
        await window.__afterPaint();
      },
      [line, `${lines[line]} edit ${i}`],
    );
  }
  const after = await heap();
  await p.close();
  return { opened, after };
}

try {
  const bare = await bareKeys();
  console.log(`bare CodeMirror editor: keystroke-to-paint ${fmt(bare)}`);
  const figures = [];
  for (const n of sizes) {
    const f = await editingFigures(n);
    figures.push([n, f]);
    const ref = figures[0][1];
    console.log(`${n} blocks (${f.blockCount} drawn, ${mb(f.bytes)}):`);
    console.log(`  click-to-caret      ${fmt(f.click)}  (${ratio(f.click, ref.click)} the ${figures[0][0]}-block figure; target 1.5x)`);
    console.log(`  first keystroke     ${fmt(f.first)}  (${ratio(f.first, ref.first)}; ${ratio(f.first, bare)} bare)`);
    console.log(`  keystroke-to-paint  ${fmt(f.key)}  (${ratio(f.key, bare)} bare; target 1.2x)`);
    console.log(`  leave a block       ${fmt(f.commit)}  (${ratio(f.commit, ref.commit)}; target 1.5x) key to the frame showing the new text`);
    console.log(`    through browser input ${fmt(f.commitOutside)}  (${ratio(f.commitOutside, ref.commitOutside)}; target 1.5x) asking for the key to that frame`);
    console.log(`  undo                ${fmt(f.undo)}  (${ratio(f.undo, ref.undo)}; target 1.5x)`);
    console.log(`  redo                ${fmt(f.redo)}  (${ratio(f.redo, ref.redo)}; target 1.5x)`);
    console.log(`  elements restyled   opening an editor ${f.openRestyle}, first keystroke ${f.keyRestyle}`);
  }

  let oneMbFirst = NaN;
  let oneMbAll = NaN;
  if (withOpen || withTenMb) {
    const small = await page(generate(10));
    const smallSteps = await scrollSteps(small, 10);
    await small.close();
    const oneMb = generateBytes(1 << 20);
    const a = await openFigures(oneMb);
    oneMbFirst = a.first;
    oneMbAll = a.all;
    const steps = await scrollSteps(a.p, 20);
    await a.p.close();
    console.log(`open ${mb(oneMb.length)}: first screen ${fmt(a.first)}, every block ready ${fmt(a.all)}; markdown-it render + paint ${fmt(a.raw)} (${ratio(a.all, a.raw)}; target 2x)`);
    console.log(`  parse and check done ${fmt(a.settled)}; longest task after the first screen ${fmt(a.longest)} (${ratio(a.longest, a.first)} the first screen), until parse and check done ${fmt(a.whileParsing)} (${ratio(a.whileParsing, a.first)})`);
    console.log(`  scroll 700 px       median ${fmt(median(steps))}, max ${fmt(Math.max(...steps))}; 10 blocks ${fmt(median(smallSteps))} (${ratio(median(steps), median(smallSteps))}; target 2x)`);
  }
  if (withTenMb) {
    const tenMb = generateBytes(10 << 20);
    const b = await openFigures(tenMb);
    const target = b.p.locator('.tq-canvas article .tq-block:not(.tq-edit)[data-kind="paragraph"]').first();
    await target.click();
    await b.p.waitForTimeout(100);
    const caret = await takeMarks(b.p, "caret");
    await b.p.keyboard.press("x");
    await b.p.waitForTimeout(100);
    const key = await takeMarks(b.p, "key");
    await b.p.close();
    console.log(`open ${mb(tenMb.length)}: first screen ${fmt(b.first)} (${ratio(b.first, oneMbFirst)} the 1 MB first screen; target 2x), every block ready ${fmt(b.all)} (${ratio(b.all, oneMbAll)} the 1 MB figure; target 12x); markdown-it render + paint ${fmt(b.raw)}`);
    console.log(`  parse and check done ${fmt(b.settled)}; longest task after the first screen ${fmt(b.longest)} (${ratio(b.longest, oneMbFirst)} the 1 MB first screen; target under 100 ms), until parse and check done ${fmt(b.whileParsing)} (${ratio(b.whileParsing, oneMbFirst)})`);
    console.log(`  click-to-caret ${fmt(caret[0] ?? NaN)}, keystroke-to-paint ${fmt(key[0] ?? NaN)}`);
  }

  if (withHeap) {
    const h = await heapFigures(5000);
    console.log(`heap, 5000 blocks: opened ${mb(h.opened)}, after 200 commits ${mb(h.after)} (${ratio(h.after, h.opened)}; target 1.5x)`);
  }
} finally {
  await browser.close();
  server.kill();
}
