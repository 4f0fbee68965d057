// Prints how the block model's time grows on inputs built to make parsers
// go super-linear: each input at two sizes, the time ratio printed beside the
// size ratio (near the size ratio means linear), and markdown-it rendering
// the same text as a reference. Run: node bench/hostile.bench.mjs
import { moduleServer } from "./load-modules.mjs";
import MarkdownIt from "markdown-it";

const server = await moduleServer();

try {
  const { parseDocument } = await server.ssrLoadModule("/render/blocks.ts");
  const { defaultSettings } = await server.ssrLoadModule("/render/reading.ts");
  const { checkDocument } = await server.ssrLoadModule("/check/rules.ts");
  const { hostileInputs } = await server.ssrLoadModule("/render/__tests__/hostile-inputs.ts");
  const plain = new MarkdownIt({ html: true, linkify: true });
  const reading = { ...defaultSettings };
  const small = Number(process.env.SMALL ?? 40_000);
  const large = small * 4;

  console.log(`sizes ${small / 1000} KB and ${large / 1000} KB (size ratio 4.0x); linear growth keeps the time ratio near 4`);
  for (const { name, make } of hostileInputs) {
    const a = make(small);
    const b = make(large);
    const ta = timeRuns(3, () => parseDocument(a, { reading: { ...reading } }));
    const tb = timeRuns(3, () => parseDocument(b, { reading: { ...reading } }));
    const ca = timeRuns(3, () => checkDocument(a));
    const cb = timeRuns(3, () => checkDocument(b));
    const ref = timeRuns(3, () => plain.render(b));
    console.log(
      `${name.padEnd(22)} parse ${ta.toFixed(1).padStart(7)} → ${tb.toFixed(1).padStart(7)} ms  ratio ${(tb / ta).toFixed(1)}x` +
        `   check ratio ${(cb / Math.max(ca, 0.01)).toFixed(1)}x   vs markdown-it render ${(tb / ref).toFixed(2)}x`,
    );
  }
} finally {
  await server.close();
}

function timeRuns(count, fn) {
  fn();
  const times = [];
  for (let i = 0; i < count; i++) {
    const t0 = performance.now();
    fn();
    times.push(performance.now() - t0);
  }
  times.sort((x, y) => x - y);
  return times[Math.floor(times.length / 2)];
}
