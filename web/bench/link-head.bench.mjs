// Prints how long reading a link card's data takes on page heads of the size
// the host sends at most (512 KiB): an ordinary long head, and hostile heads
// built to make pattern scans go back over the text again and again. For
// comparison, the plain tag pattern is timed on the hostile heads cut to
// 32 KiB (it is quadratic there; at full size it runs for minutes).
// Run: node bench/link-head.bench.mjs  (ROUNDS=n to change)
import { moduleServer } from "./load-modules.mjs";

const server = await moduleServer();

const LIMIT = 524_288;
const fit = (piece) => piece.repeat(Math.floor(LIMIT / piece.length));
const cut = (text, n) => text.slice(0, n);

function ordinaryHead() {
  const tags = [];
  for (let i = 0; tags.join("").length < LIMIT - 400; i++) {
    tags.push(
      `<meta name="x-${i}" content="value ${i} &amp; more">`,
      `<link rel="preload" href="/asset-${i}.js" as="script">`,
      `<script>var a${i} = "<meta>";</script>`,
    );
  }
  return `<head><title>Page</title><meta property="og:title" content="Title">${tags.join("")}`;
}

const heads = {
  "ordinary 512 KiB head": ordinaryHead(),
  "unclosed quotes (<meta \")": fit('<meta "'),
  "unclosed single quotes (<meta a=')": fit("<meta a='"),
  "one endless attribute name": "<meta " + "a".repeat(LIMIT - 6),
  "title openers without an end": fit("<title"),
};

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const time = (fn, rounds) => {
  const runs = [];
  for (let r = 0; r < rounds; r++) {
    const t = performance.now();
    fn();
    runs.push(performance.now() - t);
  }
  return median(runs);
};

try {
  const { parseLinkMeta } = await server.ssrLoadModule("/links/meta-parse.ts");
  const rounds = Number(process.env.ROUNDS ?? 7);
  const plain = /<(meta|link)\b((?:[^>"']|"[^"]*"|'[^']*')*)>/gi;
  console.log("head".padEnd(40), "parseLinkMeta".padStart(14), "plain pattern, 32 KiB".padStart(24));
  for (const [name, html] of Object.entries(heads)) {
    const ours = time(() => parseLinkMeta(html, "https://example.com/"), rounds);
    const small = cut(html, 32_768);
    const theirs = time(() => [...small.matchAll(plain)].length, 1);
    console.log(name.padEnd(40), `${ours.toFixed(1)} ms`.padStart(14), `${theirs.toFixed(1)} ms`.padStart(24));
  }
} finally {
  await server.close();
}
