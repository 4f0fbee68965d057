// Prints how long the Word builder takes on generated drafts of growing size
// (headings, lists, tables, code, formulas, footnotes) and the package size.
// Run: node bench/docx.bench.mjs  (ROUNDS=n to change)
import { moduleServer } from "./load-modules.mjs";

const rounds = Number(process.env.ROUNDS ?? 3);

function draft(sections) {
  const out = ["# Generated report", ""];
  for (let i = 1; i <= sections; i++) {
    out.push(`## Section ${i}`, "");
    out.push(`Paragraph ${i} with **bold**, *emphasis*, \`code\`, $x_${i}^2$ and a [link](https://example.com/${i})[^n${i}].`, "");
    out.push(`- item ${i}`, `  - nested ${i}`, `- [x] done ${i}`, "", `1. first`, `2. second`, "");
    out.push("| Name | Value |", "|---|--:|", `| row ${i} | ${i * 3} |`, "");
    out.push("```js", `const value = ${i};`, "```", "");
    out.push("$$", `\\sum_{k=1}^{${i}} k = \\frac{${i}(${i}+1)}{2}`, "$$", "");
    out.push(`[^n${i}]: Note ${i}.`, "");
  }
  return out.join("\n");
}

const server = await moduleServer();

try {
  const { buildDocx } = await server.ssrLoadModule("/pdf/docx/index.ts");
  const options = { title: "Bench", paper: "a4", image: () => null, diagram: () => null };
  for (const sections of [10, 100, 400]) {
    const text = draft(sections);
    const times = [];
    let size = 0;
    for (let r = 0; r < rounds; r++) {
      const start = performance.now();
      const bytes = await buildDocx(text, options);
      times.push(performance.now() - start);
      size = bytes.length;
    }
    times.sort((a, b) => a - b);
    console.log(
      `${String(sections).padStart(4)} sections, ${(text.length / 1024).toFixed(0).padStart(4)} KB source: ` +
        `median ${times[Math.floor(times.length / 2)].toFixed(0)} ms, best ${times[0].toFixed(0)} ms, package ${(size / 1024).toFixed(0)} KB`,
    );
  }
} finally {
  await server.close();
}
