// Prints how long the block model takes on a generated 1 MB draft compared
// with a plain markdown-it render of the same text, cold (nothing remembered)
// and for a re-parse; and a heading typed above many identical headings
// (every later heading's numbered anchor is checked again), at 2,500 and
// 10,000 headings, against a full parse of the same text; and the longest
// task of a footnoted draft parsed a piece at a time, at 1 and 4 MB.
// Run: node bench/parse.bench.mjs  (ROUNDS=n to change)
import { moduleServer } from "./load-modules.mjs";
import MarkdownIt from "markdown-it";
import v8 from "node:v8";
import vm from "node:vm";

// A collection before each timing, so that no run pays for the garbage of the one before.
v8.setFlagsFromString("--expose-gc");
const collect = vm.runInNewContext("gc");

const server = await moduleServer();

try {
  const { parseDocument } = await server.ssrLoadModule("/render/blocks.ts");
  const { clearRenderMemo } = await server.ssrLoadModule("/render/engine.ts");
  const { defaultSettings } = await server.ssrLoadModule("/render/reading.ts");

  const text = generateDraft(1_000_000);
  if (process.env.DUMP_DRAFT) (await import("node:fs")).writeFileSync(process.env.DUMP_DRAFT, text);
  const reading = { ...defaultSettings };
  const plain = new MarkdownIt({ html: true, linkify: true });
  const blocks = parseDocument(text, { reading }).blocks.length;

  // Interleaved rounds so that load from other processes hits all three alike.
  const rounds = Number(process.env.ROUNDS ?? 9);
  const raw = [];
  const cold = [];
  const warm = [];
  for (let i = 0; i < rounds; i++) {
    raw.push(time(() => plain.render(text)));
    clearRenderMemo();
    cold.push(time(() => parseDocument(text, { reading: { ...reading } })));
    warm.push(time(() => parseDocument(text, { reading: { ...reading } })));
  }

  console.log(`draft: ${(text.length / 1e6).toFixed(2)} MB, ${text.split("\n").length} lines, ${blocks} blocks, ${rounds} rounds`);
  for (const [name, list] of [["markdown-it render", raw], ["parseDocument (cold)", cold], ["parseDocument (re-parse)", warm]]) {
    console.log(`${name.padEnd(26)} min ${min(list).toFixed(0).padStart(6)} ms   median ${median(list).toFixed(0).padStart(6)} ms (processor time)`);
  }
  console.log(`ratio cold / markdown-it:     min ${(min(cold) / min(raw)).toFixed(2)}x   median ${(median(cold) / median(raw)).toFixed(2)}x`);
  console.log(`ratio re-parse / markdown-it: min ${(min(warm) / min(raw)).toFixed(2)}x   median ${(median(warm) / median(raw)).toFixed(2)}x`);
  console.log("target: at most 1.5x");

  const { updateParse } = await server.ssrLoadModule("/render/incremental-parse.ts");
  console.log("a heading typed above many identical headings, against a full parse (processor time, medians):");
  const perHeading = [];
  for (const n of [2500, 10_000]) {
    const source = "# same\n\n".repeat(n);
    const edited = "# other\n\n" + source;
    const edits = [];
    const fulls = [];
    for (let i = 0; i < Math.min(rounds, 5); i++) {
      const before = updateParse(null, source, reading);
      edits.push(time(() => updateParse(before, edited, reading)));
      fulls.push(time(() => updateParse(null, edited, reading)));
    }
    perHeading.push(median(edits) / n);
    console.log(`  ${String(n).padStart(6)} headings: edit ${median(edits).toFixed(1)} ms (${(median(edits) / median(fulls)).toFixed(2)}x full parse)`);
  }
  console.log(`  growth per heading, 10,000 over 2,500: ${(perHeading[1] / perHeading[0]).toFixed(2)}x (flat means linear)`);

  // A footnoted draft parsed a piece at a time: the longest task, against a
  // whole parse of the same text (a job that parses the text whole in one
  // task answers about 1x).
  const { ParseJob, PIECES } = await server.ssrLoadModule("/render/sliced-parse.ts");
  const noNumbers = { ...reading, mathNumbering: "none" };
  const wholeOutcome = (s, r) => ({ parsed: parseDocument(s, { reading: r }), references: undefined, slugs: [], hasToc: false });
  console.log("longest task of a footnoted draft parsed a piece at a time, against a whole parse (processor time, medians):");
  for (const size of [1_000_000, 4_000_000]) {
    const draft = generateDraft(size);
    const longest = [];
    const after = [];
    const wholes = [];
    for (let i = 0; i < Math.min(rounds, 3); i++) {
      wholes.push(time(() => parseDocument(draft, { reading: noNumbers })));
      collect();
      const job = new ParseJob(draft, noNumbers, wholeOutcome, PIECES);
      const tasks = [];
      for (let done = false; !done; ) {
        const t0 = process.cpuUsage();
        done = job.run(PIECES.ms);
        const used = process.cpuUsage(t0);
        tasks.push((used.user + used.system) / 1000);
      }
      longest.push(Math.max(...tasks));
      after.push(Math.max(0, ...tasks.slice(1)));
    }
    const w = median(wholes);
    console.log(
      `  ${(size / 1e6).toFixed(0)} MB: whole ${w.toFixed(0)} ms; longest task ${(median(longest) / w).toFixed(3)}x, ` +
        `longest after the first screen ${(median(after) / w).toFixed(3)}x`,
    );
  }
} finally {
  await server.close();
}

// Processor time of this process rather than wall time: other processes on a
// busy machine then disturb the figures far less.
function time(fn) {
  collect();
  const t0 = process.cpuUsage();
  fn();
  const used = process.cpuUsage(t0);
  return (used.user + used.system) / 1000;
}

function min(list) {
  return Math.min(...list);
}

function median(list) {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// A deterministic mix of the blocks a chat-assistant draft holds.
function generateDraft(size) {
  let seed = 12345;
  const rand = (n) => {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return seed % n;
  };
  const words = ["alpha", "beta", "gamma", "render", "block", "model", "quick", "brown", "fox", "lazy", "document", "engine"];
  const sentence = (n) => Array.from({ length: n }, () => words[rand(words.length)]).join(" ");
  let footnote = 0;
  const makers = [
    () => `${"#".repeat(1 + rand(3))} ${sentence(3)}`,
    () => `${sentence(12)} with **bold**, *em*, \`code\` and [a link](https://example.com/${rand(999)}). ${sentence(10)}`,
    () => `${sentence(8)} see https://example.org/page-${rand(99)} and ==marked== :smile: text.\n${sentence(9)}`,
    () => Array.from({ length: 3 + rand(3) }, () => `- ${sentence(5)}`).join("\n"),
    () => Array.from({ length: 3 }, (_, i) => `${i + 1}. [${rand(2) ? "x" : " "}] ${sentence(4)}`).join("\n"),
    () => `| a | b | c |\n|---|---|---|\n` + Array.from({ length: 4 }, () => `| ${sentence(1)} | ${rand(100)} | ${sentence(2)} |`).join("\n"),
    () => "```js\n" + Array.from({ length: 4 }, () => `const ${words[rand(12)]} = ${rand(100)}; // ${sentence(2)}`).join("\n") + "\n```",
    () => `> ${sentence(10)}\n> ${sentence(8)}`,
    () => `> [!note]\n> ${sentence(9)}`,
    () => `$$\n\\frac{a_${rand(9)}}{b} + \\sum_{i=0}^{n} x_i\n$$`,
    () => `${sentence(6)} with a formula $x^${rand(9)}$ and a note[^n${++footnote}].\n\n[^n${footnote}]: ${sentence(5)}`,
    () => "---",
    () => "```mermaid\ngraph TD\n  A[" + sentence(1) + "] --> B\n```",
  ];
  const weights = [8, 30, 12, 10, 4, 5, 6, 6, 2, 2, 3, 2, 1];
  const pool = weights.flatMap((w, i) => Array(w).fill(i));
  const parts = [];
  let length = 0;
  while (length < size) {
    const part = makers[pool[rand(pool.length)]]();
    parts.push(part);
    length += part.length + 2;
  }
  return parts.join("\n\n") + "\n";
}
