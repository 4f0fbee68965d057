// Prints how long the document check and the automatic repair take on a
// generated 1 MB assistant draft, against markdown-it parsing the same text,
// and the slowest of a set of adversarial 100,000-character lines, against
// the same lines at 10,000 characters and markdown-it parsing them.
// The incremental check of drafts with findings in every segment, at 1 and
// 4 MB, as a ratio: linear growth keeps it near 4x; and the longest slice of
// a long draft's check behind the page: sandbox images, footnotes, and
// citation markers and tracking tags in every segment.
// The repair of a long draft a slice at a time: its longest slice at 2.5
// and 10 MB against the slice asked for, which must not grow with the size.
// Run: node bench/check.bench.mjs (ONLY=lines: the adversarial lines alone;
// ONLY=incremental: the incremental check alone; ONLY=slices: the sliced
// repair alone)
import { moduleServer } from "./load-modules.mjs";
import MarkdownIt from "markdown-it";
import { cpuTime, median, timeTogether } from "./cpu-timing.mjs";


const server = await moduleServer();

try {
  const { checkDocument } = await server.ssrLoadModule("/check/rules.ts");
  const { repairDocument } = await server.ssrLoadModule("/check/repair.ts");
  const { updateCheck, checkOn } = await server.ssrLoadModule("/check/incremental-check.ts");
  const { startRepair } = await server.ssrLoadModule("/check/first-stretch.ts");
  const md = new MarkdownIt({ html: true, linkify: true });

  if (process.env.DUMP_DRAFT) (await import("node:fs")).writeFileSync(process.env.DUMP_DRAFT, generateDraft(1_000_000, true));
  const only = process.env.ONLY;
  if (!only || only === "incremental") {
    // A fresh check, and one line typed at the top, which moves every segment below it.
    const drafts = [1_000_000, 4_000_000].map((size) => sandboxDraft(size));
    const fresh = drafts.map((text) => () => updateCheck(null, text));
    const edited = drafts.map((text) => {
      const before = updateCheck(null, text);
      const after = "x\n" + text;
      return () => updateCheck(before, after);
    });
    const rounds = timeTogether(Number(process.env.ROUNDS ?? 3), [...fresh, ...edited]);
    const [f1, f4, e1, e4] = rounds.map((list) => Math.min(...list));
    const findings = updateCheck(null, drafts[1]).issues.length;
    console.log(`incremental check, a finding in every segment (${findings} findings at 4 MB; fastest of the rounds):`);
    console.log(`  whole draft   1 MB ${f1.toFixed(1)} ms, 4 MB ${f4.toFixed(1)} ms, 4 MB / 1 MB ${(f4 / f1).toFixed(2)}x (linear: about 4x)`);
    console.log(`  line typed at the top   1 MB ${e1.toFixed(1)} ms, 4 MB ${e4.toFixed(1)} ms, 4 MB / 1 MB ${(e4 / e1).toFixed(2)}x (linear: about 4x)`);
    // A long draft checked behind the page, 12 ms slices: the longest, with
    // sandbox images only, with footnotes too, and with citation markers and
    // tracking tags in every segment (summed over the segments into one
    // finding each).
    console.log("pending check of a long draft (12 ms slices; the longest should not grow with the size):");
    for (const [label, mixed, notes] of [["sandbox images", false, false], ["with footnotes", false, true], ["with citation markers and tracking tags", true, false]]) {
      const longest = [];
      for (const size of [2_500_000, 10_000_000]) {
        const text = sandboxDraft(size, mixed, notes);
        text.indexOf("\u0001");
        const result = updateCheck(null, text, undefined, 0);
        const slices = [];
        for (let done = false; !done; ) {
          const t0 = performance.now();
          done = checkOn(result, 12);
          slices.push(performance.now() - t0);
        }
        slices.sort((a, b) => b - a);
        longest.push(slices[0]);
        console.log(`  ${label}, ${(size / 1e6).toFixed(1)} MB: ${slices.length} slices, longest ${slices.slice(0, 3).map((x) => x.toFixed(0)).join(", ")} ms`);
      }
      console.log(`  ${label}: longest slice 10 MB / 2.5 MB ${(longest[1] / longest[0]).toFixed(2)}x; 10 MB ${(longest[1] / 12).toFixed(1)}x the slice`);
    }
  }

  if (!only || only === "slices") {
    // Damage in every few blocks, so the repair runs in pieces; slices of 12 ms, as the page asks.
    // The same draft with footnotes (cited, defined along the way and at the
    // end, one never defined), whose facts span the whole text.
    console.log("sliced repair of a damaged draft (12 ms slices; the longest should not grow with the size):");
    for (const notes of [false, true]) {
      const longest = [];
      for (const size of [2_500_000, 10_000_000]) {
        const text = sandboxDraft(size, true, notes);
        // The first stretch is repaired at once; a draft that is not cut is repaired whole there.
        const t = performance.now();
        const { job } = startRepair(text);
        const first = performance.now() - t;
        const slices = job ? [] : [first];
        for (let done = !job; !done; ) {
          const t0 = performance.now();
          done = job.run(12);
          slices.push(performance.now() - t0);
        }
        slices.sort((a, b) => b - a);
        longest.push(slices[0]);
        const shown = job ? `first stretch ${first.toFixed(0)} ms, then ${slices.length} slices` : "repaired whole at once";
        console.log(`  ${notes ? "with footnotes, " : ""}${(size / 1e6).toFixed(1)} MB: ${shown}, longest ${slices.slice(0, 3).map((x) => x.toFixed(0)).join(", ")} ms`);
      }
      console.log(`  ${notes ? "with footnotes: " : ""}longest slice 10 MB / 2.5 MB ${(longest[1] / longest[0]).toFixed(2)}x; 10 MB ${(longest[1] / 12).toFixed(1)}x the slice (target under 100 ms)`);
    }
  }


  for (const [name, text] of only === "lines" || only === "incremental" || only === "slices" ? [] : [
    ["damaged draft", generateDraft(1_000_000, true)],
    ["clean draft", generateDraft(1_000_000, false)],
  ]) {
    const issues = checkDocument(text).issues.length;
    // Taken in turns, so that load from other processes falls on all three alike.
    const rounds = timeTogether(Number(process.env.ROUNDS ?? 9), [() => checkDocument(text), () => repairDocument(text), () => md.parse(text, {})]);
    const [check, repair, parse] = rounds.map(median);
    const fastest = rounds.map((list) => Math.min(...list));
    console.log(`${name}: ${(text.length / 1e6).toFixed(2)} MB, ${text.split("\n").length} lines, ${issues} issues`);
    console.log(`  checkDocument       median ${check.toFixed(1)} ms (processor time)`);
    console.log(`  repairDocument      median ${repair.toFixed(1)} ms (check included, every pass)`);
    console.log(`  markdown-it parse   median ${parse.toFixed(1)} ms`);
    console.log(`  ratio repair / parse: median ${(repair / parse).toFixed(2)}x, fastest runs ${(fastest[1] / fastest[2]).toFixed(2)}x (target at most 0.5x)`);
  }

  if (!only) {
  console.log("repair time by size (damaged drafts; linear growth keeps ms/MB flat; fastest and median of the rounds):");
  const sizes = [250_000, 500_000, 1_000_000, 2_000_000].map((size) => generateDraft(size, true));
  const bySize = timeTogether(Number(process.env.ROUNDS ?? 9), sizes.map((text) => () => repairDocument(text)));
  sizes.forEach((text, k) => {
    const mb = text.length / 1e6;
    const fast = Math.min(...bySize[k]);
    const mid = median(bySize[k]);
    console.log(`  ${mb.toFixed(2)} MB  ${fast.toFixed(1)} ms  ${(fast / mb).toFixed(1)} ms/MB   median ${(mid / mb).toFixed(1)} ms/MB`);
  });
  }

  if (!only || only === "lines") {
  const units = ["![a](", "|---", "[^", "【", "【1", "\uE200", "`", "``x", "![", " ", "> ```", "[oaicite:1", "| a ", "?utm_source=claude&", "cite"];
  const lineText = (unit, length) => {
    const line = unit.repeat(Math.ceil(length / unit.length)).slice(0, length);
    return `| h | h |\n${line}\n${line}`;
  };
  const rows = units.map((unit) => {
    const large = lineText(unit, 100_000);
    const small = lineText(unit, 10_000);
    return { unit, ms: timeRuns(3, () => repairDocument(large)), small: timeRuns(3, () => repairDocument(small)), parse: timeRuns(3, () => md.parse(large, {})) };
  });
  rows.sort((a, b) => b.ms - a.ms);
  console.log("adversarial lines (two lines of 100,000 and of 10,000 characters under a table header, repair with check):");
  for (const r of rows.slice(0, 5))
    console.log(`  ${JSON.stringify(r.unit).padEnd(24)} ${r.ms.toFixed(1)} ms; 10,000 characters ${r.small.toFixed(1)} ms (${(r.ms / r.small).toFixed(1)}x for 10x the length); markdown-it parse ${r.parse.toFixed(1)} ms (${(r.ms / r.parse).toFixed(2)}x)`);
  console.log(`worst: ${JSON.stringify(rows[0].unit)} ${rows[0].ms.toFixed(1)} ms (target at most 20 ms), ${(rows[0].ms / rows[0].small).toFixed(1)}x its 10,000-character figure`);
  }
} finally {
  await server.close();
}

function timeRuns(count, fn) {
  fn(); // warm-up
  const times = [];
  for (let i = 0; i < count; i++) times.push(cpuTime(fn));
  return median(times);
}

// Paragraphs with an image from the chat's sandbox every few blocks, so that
// every segment of the incremental check holds a finding, and no finding the
// whole check sums into one; `mixed`: broken tables, citation markers and
// tracking tags between them too.
function sandboxDraft(size, mixed = false, notes = false) {
  const parts = notes ? ["A claim[^missing] nobody sourced."] : [];
  let length = 0;
  let count = 0;
  const damage = ["| a | b |\n|---|\n| 1 | 2 |", "See 【4†source】 here.", "[x](https://example.org/?utm_source=chatgpt.com) words"];
  for (let k = 0; length < size; k++) {
    const piece =
      k % 4 === 0
        ? `![chart ${k}](sandbox:/mnt/data/chart${k}.png)`
        : mixed && k % 4 === 2
          ? damage[(k >> 2) % 3]
          : notes && k % 8 === 1
            ? `Paragraph ${k} cites a source[^n${k}] and an earlier one[^n${Math.max(1, k - 80)}].`
            : notes && k % 16 === 3
              ? `[^n${k - 2}]: Source of paragraph ${k - 2}.\n    Its continuation, indented.`
              : `Paragraph ${k} of the report, on the growth of the quarter and the plan for the next one.`;
    parts.push(piece);
    length += piece.length + 2;
    count = k + 1;
  }
  // The sources cited in paragraphs whose definition did not follow them.
  if (notes) for (let k = 1; k < count; k += 8) if ((k + 2) % 16 !== 3) parts.push(`[^n${k}]: Source of paragraph ${k}.`);
  return parts.join("\n\n") + "\n";
}

// A deterministic mix of the blocks an assistant draft holds, with the usual
// damage sprinkled in when asked.
function generateDraft(size, damaged) {
  // mulberry32: small, deterministic and well mixed in the low bits.
  let seed = 424242;
  const rand = (n) => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return (((t ^ (t >>> 14)) >>> 0) % n);
  };
  const vocab = ["revenue", "growth", "quarter", "plan", "the", "and", "market", "team", "増加", "分析", "customer", "report"];
  const sentence = () => {
    const n = 6 + rand(12);
    const w = [];
    for (let i = 0; i < n; i++) w.push(vocab[rand(vocab.length)]);
    return w.join(" ") + ".";
  };
  const clean = [
    () => `## ${sentence()}`,
    () => `${sentence()} ${sentence()} \`code [^x]\` [link](https://example.org/a?b=1) ${sentence()}`,
    () => `- ${sentence()}\n- ${sentence()}\n  - ${sentence()}`,
    () => `> ${sentence()}\n> ${sentence()}`,
    () => "| a | b | c |\n|:--|:-:|--:|\n| 1 | 2 | 3 |\n| 4 | 5 | 6 |",
    () => "```js\nconst a = 1; // 【4†source】\nconsole.log(a);\n```",
    () => `${sentence()}[^1]`,
  ];
  const damage = [
    () => `${sentence()} 【${rand(9)}†source】`,
    () => `See [this](https://example.org/x?utm_source=chatgpt.com) and ${sentence()}`,
    () => `${sentence()} [^missing${rand(50)}]`,
    () => "| a | b |\n|---|\n| 1 | 2 |",
    () => "| a | b |\n|---|---|\n| 1 | 2 | 3 |",
    () => "![chart](sandbox:/mnt/data/chart.png)",
    () => "```markdown\n# Inner\n```json\n{}\n```\nafter\n```",
    () => `${sentence()}:contentReference[oaicite:${rand(9)}]{index=${rand(9)}}`,
  ];
  const parts = [];
  let length = 0;
  while (length < size) {
    const piece = damaged && rand(6) === 0 ? damage[rand(damage.length)]() : clean[rand(clean.length)]();
    parts.push(piece);
    length += piece.length + 2;
  }
  parts.push("[^1]: The source.");
  return parts.join("\n\n") + "\n";
}
