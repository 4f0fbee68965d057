// Prints the landing page's weight and first paint in Debian's Chromium
// against the guide page, from the static export (build first). Weight is the
// bytes over the wire by kind: what the page needs before the live demo
// mounts (the markup and everything it names), then with the demo's lazily
// fetched editor. Run: node bench/landing.bench.mjs (RUNS=n)
import { spawn } from "node:child_process";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = fileURLToPath(new URL("..", import.meta.url));
const port = Number(process.env.BENCH_PORT ?? 4398);
const runs = Number(process.env.RUNS ?? 5);
const base = `http://127.0.0.1:${port}`;
const GUIDE = "/guides/markdown-to-pdf-without-cut-off-tables";

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = (n) => `${(n / 1024).toFixed(1)} KiB`;
const KINDS = ["Document", "Stylesheet", "Script", "Font", "Image", "Other"];

const server = spawn(process.execPath, ["e2e/serve.mjs", "--port", String(port)], { cwd: root, stdio: "ignore" });
for (let i = 0; i < 100; i++) {
  try {
    if ((await fetch(`${base}${GUIDE}`)).ok) break;
  } catch {
    /* not listening yet */
  }
  await new Promise((r) => setTimeout(r, 100));
}
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--headless", "--no-sandbox", "--disable-gpu"] });

/** One cold load: bytes by kind and phase, and the paint times. */
async function load(path, { demo }) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Network.enable");
  await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
  const requests = new Map();
  let order = 0;
  cdp.on("Network.requestWillBeSent", (e) =>
    requests.set(e.requestId, { url: e.request.url, kind: e.type ?? "Other", order: order++, bytes: 0 }),
  );
  cdp.on("Network.loadingFinished", (e) => {
    const r = requests.get(e.requestId);
    if (r) r.bytes = e.encodedDataLength;
  });
  const response = await page.goto(`${base}${path}`, { waitUntil: "load" });
  const html = await response.text();
  if (demo) await page.locator(".mk-demo-view .tq-canvas .tq-block").first().waitFor({ timeout: 60_000 });
  await page.waitForLoadState("networkidle");
  const paint = await page.evaluate(() =>
    Object.fromEntries(performance.getEntriesByType("paint").map((p) => [p.name, p.startTime])),
  );
  await context.close();

  // The demo starts with the first script the markup does not name.
  const named = new Set([...html.matchAll(/(?:src|href)="([^"]+)"/g)].map((m) => new URL(m[1], base).href));
  const all = [...requests.values()].sort((a, b) => a.order - b.order);
  const firstLazy = all.find((r) => r.kind === "Script" && !named.has(r.url))?.order ?? Infinity;
  const sum = (rs) => {
    const byKind = Object.fromEntries(KINDS.map((k) => [k, 0]));
    for (const r of rs) byKind[KINDS.includes(r.kind) ? r.kind : "Other"] += r.bytes;
    return { ...byKind, total: rs.reduce((n, r) => n + r.bytes, 0) };
  };
  return {
    before: sum(all.filter((r) => r.order < firstLazy)),
    after: sum(all),
    fp: paint["first-paint"] ?? NaN,
    fcp: paint["first-contentful-paint"] ?? NaN,
  };
}

try {
  const landing = [];
  const guide = [];
  for (let i = 0; i < runs; i++) {
    guide.push(await load(GUIDE, { demo: false }));
    landing.push(await load("/", { demo: true }));
  }
  const med = (list, pick) => median(list.map(pick));
  const row = (label, list, phase) =>
    `${label.padEnd(22)}${KINDS.map((k) => kb(med(list, (r) => r[phase][k])).padStart(12)).join("")}${kb(med(list, (r) => r[phase].total)).padStart(13)}`;
  console.log(`landing page weight and first paint, median of ${runs} cold loads`);
  console.log(`${"".padEnd(22)}${KINDS.map((k) => k.padStart(12)).join("")}${"total".padStart(13)}`);
  console.log(row("guide", guide, "after"));
  console.log(row("landing, before demo", landing, "before"));
  console.log(row("landing, with demo", landing, "after"));
  const g = med(guide, (r) => r.after.total);
  console.log(`weight ratio landing/guide: before demo ${(med(landing, (r) => r.before.total) / g).toFixed(2)}, with demo ${(med(landing, (r) => r.after.total) / g).toFixed(2)}`);
  for (const key of ["fp", "fcp"]) {
    const l = med(landing, (r) => r[key]);
    const gg = med(guide, (r) => r[key]);
    console.log(`${key === "fp" ? "first paint" : "first contentful paint"}: landing ${l.toFixed(1)} ms, guide ${gg.toFixed(1)} ms, ratio ${(l / gg).toFixed(2)}`);
  }
} finally {
  await browser.close();
  server.kill();
}
