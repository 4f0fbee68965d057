// Prints how the block model's time grows on inputs built to make parsers
// go super-linear: each input at two sizes, the time ratio printed beside the
// size ratio (near the size ratio means linear), and markdown-it rendering
// the same text as a reference; then the document check alone on texts that
// give it work on every line. Run: node bench/hostile.bench.mjs
//
// Each check is also shown with the page faults it took. On a machine where
// a fault is slow (some virtual machines take tens of microseconds), an array
// of more than about 16,000 entries, which the engine places in its own
// freshly mapped pages, makes a step in the time between the two sizes that
// no rule's work explains: the faults tell it apart from work that grows.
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
  const { defaultSettings } = await server.ssrLoadModule("/render/reading.ts");
  const { checkDocument } = await server.ssrLoadModule("/check/rules.ts");
  const { hostileInputs } = await server.ssrLoadModule("/render/__tests__/hostile-inputs.ts");
  const { damagedInputs } = await server.ssrLoadModule("/check/damaged-inputs.ts");
  const plain = new MarkdownIt({ html: true, linkify: true });
  const reading = { ...defaultSettings };
  const small = Number(process.env.SMALL ?? 40_000);
  const large = small * 4;

  console.log(`sizes ${small / 1000} KB and ${large / 1000} KB (size ratio 4.0x); linear growth keeps the time ratio near 4`);
  for (const { name, make } of hostileInputs) {
    const a = make(small);
    const b = make(large);
    const [ta, tb, ca, cb, ref] = fastestInTurns(Number(process.env.ROUNDS ?? 5), [
      () => parseDocument(a, { reading: { ...reading } }),
      () => parseDocument(b, { reading: { ...reading } }),
      () => checkDocument(a),
      () => checkDocument(b),
      () => plain.render(b),
    ]);
    console.log(
      `${name.padEnd(22)} parse ${ta.toFixed(1).padStart(7)} → ${tb.toFixed(1).padStart(7)} ms  ratio ${(tb / ta).toFixed(1)}x` +
        `   check ${checkFigures(ca, cb, a, b)}   vs markdown-it render ${(tb / ref).toFixed(2)}x`,
    );
  }
  console.log("the check alone on texts with work on every line");
  for (const { name, make } of damagedInputs) {
    const a = make(small);
    const b = make(large);
    const [ca, cb] = fastestInTurns(Number(process.env.ROUNDS ?? 5), [() => checkDocument(a), () => checkDocument(b)]);
    console.log(`${name.padEnd(22)} check ${checkFigures(ca, cb, a, b)}`);
  }

  function checkFigures(ca, cb, a, b) {
    const faults = (text) => {
      collect();
      const before = process.resourceUsage().minorPageFault;
      checkDocument(text);
      return process.resourceUsage().minorPageFault - before;
    };
    return (
      `${ca.toFixed(2).padStart(6)} → ${cb.toFixed(2).padStart(6)} ms ratio ${(cb / Math.max(ca, 0.01)).toFixed(1).padStart(4)}x` +
      `  faults ${String(faults(a)).padStart(4)} → ${String(faults(b)).padStart(4)}`
    );
  }
} finally {
  await server.close();
}

// Wall time after a collection (processor time would also count the
// collector's background threads), the fastest of the rounds, all inputs
// taken in turns: load from other processes then disturbs the ratios little.
function fastestInTurns(rounds, fns) {
  for (const fn of fns) fn(); // warm-up
  const best = fns.map(() => Infinity);
  for (let r = 0; r < rounds; r++) {
    fns.forEach((fn, k) => {
      collect();
      const t0 = performance.now();
      fn();
      best[k] = Math.min(best[k], performance.now() - t0);
    });
  }
  return best;
}
