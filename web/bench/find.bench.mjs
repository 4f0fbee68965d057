// Prints how long finding in the Markdown source (with its hidden parts left
// out) and mapping the shown matches back take, against markdown-it parsing
// the same text, at 10 and 5,000 blocks; and the code editor's colouring of
// a short and a long code block against highlight.js alone.
// Run: node bench/find.bench.mjs
import { moduleServer } from "./load-modules.mjs";
import MarkdownIt from "markdown-it";
import hljs from "highlight.js/lib/common";
import { median, timeTogether } from "./cpu-timing.mjs";
const server = await moduleServer();

try {
  const { sourceMatches, offsetsFor, lineRange } = await server.ssrLoadModule("/editor/find-source.ts");
  const { highlightRanges } = await server.ssrLoadModule("/editor/code-highlight.ts");
  const md = new MarkdownIt({ html: true, linkify: true });
  const rounds = Number(process.env.ROUNDS ?? 9);

  console.log("find in the source, against markdown-it parse of the same text (processor time, medians):");
  const perBlock = [];
  for (const blocks of [10, 5000]) {
    const source = documentOf(blocks);
    const lines = source.split("\n");
    const places = [];
    for (let b = 0; b < blocks; b++) places.push(lineRange(lines, b * 4, b * 4 + 3));
    const chosen = places.map((_, i) => i);
    const [find, all, parse] = timeTogether(rounds, [
      () => sourceMatches(source, "word"),
      () => offsetsFor(source, "word", places, chosen),
      () => md.parse(source, {}),
    ]).map(median);
    perBlock.push(find / blocks);
    console.log(
      `  ${String(blocks).padStart(5)} blocks: sourceMatches ${find.toFixed(2)} ms (${(find / parse).toFixed(2)}x parse), ` +
        `map every shown match ${all.toFixed(2)} ms (${(all / parse).toFixed(2)}x parse)`,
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
