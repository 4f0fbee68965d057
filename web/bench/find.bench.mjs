// Prints how long searching the Markdown source (with its hidden parts left
// out; what Replace and All work on), placing every match and reading the
// page text out of the rendered HTML take, against markdown-it parsing the
// same text, at 10 and 5,000 blocks; the code editor's colouring of a
// short and a long code block against highlight.js alone; and, in Debian's
// Chromium against the static export (build first: npx next build), find on
// prose drafts of 1, 2 and 10 MB: the time from the first key of a query to
// the whole count shown (its last change), and from the key right after it to the next painted
// frame, each as a ratio to a 20 KB draft in the same run.
// Run: node bench/find.bench.mjs (ROUNDS=n; PAGE=0 leaves out the browser part, PAGE=only runs it alone)
import { spawn } from "node:child_process";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { moduleServer } from "./load-modules.mjs";
import MarkdownIt from "markdown-it";
import hljs from "highlight.js/lib/common";
import { median, timeTogether } from "./cpu-timing.mjs";
import { buildCanvasHarness, openCanvasHarness } from "../e2e/harness/canvas.mjs";

const rounds = Number(process.env.ROUNDS ?? 9);
if (process.env.PAGE !== "only") await sourceFigures();
if (process.env.PAGE !== "0") await pageFigures();

async function sourceFigures() {
  const server = await moduleServer();
  try {
    const { sourceMatches } = await server.ssrLoadModule("/editor/find-source.ts");
    const { placesOf } = await server.ssrLoadModule("/editor/find-places.ts");
    const { htmlText } = await server.ssrLoadModule("/editor/page-text.ts");
    const { highlightRanges } = await server.ssrLoadModule("/editor/code-highlight.ts");
    const md = new MarkdownIt({ html: true, linkify: true });

    console.log("find in the source, against markdown-it parse of the same text (processor time, medians):");
    const perBlock = [];
    for (const blocks of [10, 5000]) {
      const source = documentOf(blocks);
      const parsed = [];
      for (let b = 0; b < blocks; b++) parsed.push({ kind: "paragraph", start: b * 4, end: b * 4 + 2 }, { kind: "definitions", start: b * 4 + 2, end: b * 4 + 3 });
      const notes = Array.from({ length: blocks }, (_, b) => ({ definition: "x", definitionLine: b * 4 + 2 }));
      const offsets = sourceMatches(source, "word");
      const html = md.render(source);
      const [find, all, parse, text] = timeTogether(rounds, [
        () => sourceMatches(source, "word"),
        () => {
          const places = placesOf(source, parsed, notes);
          for (const at of offsets) places.place(at);
        },
        () => md.parse(source, {}),
        () => htmlText(html),
      ]).map(median);
      perBlock.push(find / blocks);
      console.log(
        `  ${String(blocks).padStart(5)} blocks: sourceMatches ${find.toFixed(2)} ms (${(find / parse).toFixed(2)}x parse), ` +
          `place every match ${all.toFixed(2)} ms (${(all / parse).toFixed(2)}x parse), ` +
          `page text from HTML ${text.toFixed(2)} ms (${(text / parse).toFixed(2)}x parse)`,
      );
    }
    console.log(`  growth per block, 5,000 over 10: ${(perBlock[1] / perBlock[0]).toFixed(2)}x (flat means linear)`);

    console.log("code editor colouring, against highlight.js alone:");
    for (const lines of [10, 2000]) {
      const code = Array.from({ length: lines }, (_, i) => `const value${i} = compute("${i}", [${i}, ${i + 1}]); // note ${i}`).join("\n");
      const [marks, plain] = timeTogether(rounds, [
        () => highlightRanges(code, "js"),
        () => hljs.highlight(code, { language: "js", ignoreIllegals: true }),
      ]).map(median);
      console.log(`  ${String(lines).padStart(5)} lines: ${marks.toFixed(2)} ms, ${(marks / plain).toFixed(2)}x highlight.js`);
    }
  } finally {
    await server.close();
  }
}

function documentOf(blocks) {
  const out = [];
  for (let b = 0; b < blocks; b++) {
    out.push(`A **word** in [a word](https://example.com/word) with ![word](w.png) and $word$ too,`);
    out.push(`another word, and \`word\` in code.[^n${b}]`);
    out.push(`[^n${b}]: The word again.`);
    out.push("");
  }
  return out.join("\n");
}

/** Prose of about `bytes` bytes: paragraphs with a little markup, a heading now and then. */
function proseOf(bytes) {
  const words = "the quick brown fox jumps over a lazy dog while rain falls softly on tin roofs near old stone walls".split(" ");
  const out = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const line =
      i % 12 === 0
        ? `## Part ${i / 12}`
        : Array.from({ length: 60 }, (_, w) => (w === 7 ? `**${words[(i + w) % words.length]}**` : words[(i * 7 + w) % words.length])).join(" ") + ".";
    out.push(line, "");
    size += line.length + 2;
  }
  return out.join("\n");
}

async function pageFigures() {
  const root = fileURLToPath(new URL("..", import.meta.url));
  const port = Number(process.env.BENCH_PORT ?? 4399);
  // Past this a figure is reported as "over"; the page then never answered.
  const limit = Number(process.env.LIMIT_MS ?? 120_000);
  await buildCanvasHarness();
  const web = spawn(process.execPath, ["e2e/serve.mjs", "--port", String(port)], { cwd: root, stdio: "ignore" });
  await new Promise((r) => setTimeout(r, 600));
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--headless", "--no-sandbox", "--disable-gpu"] });

  // The first count's time and the next key's time to its frame, from the keys' own event times.
  const PROBES = () => {
    const w = window;
    w.__find = { keys: [], frames: [], count: null, inputs: 0 };
    document.addEventListener("keydown", (e) => w.__find.keys.push(e.timeStamp), true);
    document.addEventListener(
      "input",
      () => {
        const n = w.__find.inputs++;
        requestAnimationFrame(() => setTimeout(() => (w.__find.frames[n] = performance.now())));
      },
      true,
    );
    // The count may show a part first and grow: the time taken is that of its last change.
    let was = "";
    const watch = new MutationObserver(() => {
      const text = document.querySelector(".tq-find-count")?.textContent ?? "";
      if (text !== was && /\bof\b|No matches/.test(text)) w.__find.count = performance.now();
      was = text;
    });
    watch.observe(document.body, { subtree: true, childList: true, characterData: true });
  };

  async function once(bytes) {
    const p = await browser.newPage({ viewport: { width: 1100, height: 900 } });
    let crashed = false;
    p.on("crash", () => (crashed = true));
    try {
      await openCanvasHarness(p, `http://127.0.0.1:${port}`);
      await p.waitForFunction(() => window.__canvasHarness !== undefined);
      await p.evaluate((t) => window.__canvasHarness.load(t), proseOf(bytes));
      await p.waitForFunction(() => !document.querySelector(".tq-canvas [data-pending]"), null, { timeout: 600_000 });
      await p.evaluate(PROBES);
      await p.evaluate(() => window.__canvasHarness.menu("find"));
      await p.waitForSelector(".tq-find input:focus");
      // "t", and "h" right after it, as a person types.
      const typing = (async () => {
        await p.keyboard.press("t");
        await p.keyboard.press("h");
      })();
      await Promise.race([typing, new Promise((r) => setTimeout(r, limit))]);
      await p.waitForFunction(() => window.__find.count !== null && window.__find.frames[1] !== undefined, null, { timeout: limit });
      // Settled: the count has not changed for two seconds.
      await p.waitForFunction(() => performance.now() - window.__find.count > 2000, null, { timeout: limit, polling: 250 });
      const f = await p.evaluate(() => window.__find);
      return { count: f.count - f.keys[0], next: f.frames[1] - f.keys[1] };
    } catch (error) {
      if (!crashed) console.log(`  (${bytes} bytes: ${String(error).split("\n")[0]})`);
      return { count: crashed ? "crashed" : "over", next: crashed ? "crashed" : "over" };
    } finally {
      await p.close().catch(() => {});
    }
  }

  const show = (v, base) => (typeof v === "number" ? `${v.toFixed(0)} ms (${(v / base).toFixed(1)}x)` : `${v} (limit ${limit} ms)`);
  try {
    const small = [];
    for (let i = 0; i < Math.max(3, Math.floor(rounds / 3)); i++) small.push(await once(20_000));
    const base = { count: median(small.map((s) => s.count)), next: median(small.map((s) => s.next)) };
    console.log("find on a long draft in Chromium, from the key to the whole count and from the next key to its frame:");
    console.log(`     20 KB: first count ${base.count.toFixed(0)} ms, next key ${base.next.toFixed(0)} ms (reference)`);
    for (const mb of [1, 2, 10]) {
      const f = await once(mb * 1_000_000);
      console.log(`  ${String(mb).padStart(5)} MB: first count ${show(f.count, base.count)}, next key ${show(f.next, base.next)}`);
    }
  } finally {
    await browser.close();
    web.kill();
  }
}
