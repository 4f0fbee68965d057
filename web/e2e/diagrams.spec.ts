// The diagram queue drawing with the real diagram library in Chromium:
// once per tone, palettes applied, the quoted-label fallback, and failures
// that end the queue.
import { test, expect, type Page } from "@playwright/test";
import { rolldown } from "rolldown";
import fs from "node:fs";
import http from "node:http";
import type { AddressInfo } from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { injectScript } from "./harness/inject";

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const bundleFile = path.join(os.tmpdir(), "tolvane-diagram-harness", `diagrams-${process.pid}.js`);
let built: Promise<string> | null = null;

function buildBundle(): Promise<string> {
  built ??= (async () => {
    const bundle = await rolldown({
      input: path.join(web, "e2e", "support", "diagram-harness-entry.ts"),
      platform: "browser",
      resolve: { alias: { "@": web } },
      transform: { define: { "process.env.NODE_ENV": '"production"' } },
      logLevel: "silent",
    });
    const { output } = await bundle.generate({ format: "iife", codeSplitting: false });
    await bundle.close();
    fs.mkdirSync(path.dirname(bundleFile), { recursive: true });
    fs.writeFileSync(bundleFile, output[0].code);
    return bundleFile;
  })();
  return built;
}

async function openPage(page: Page): Promise<void> {
  await page.route("**/*", (route) => route.abort());
  await page.setContent("<!doctype html><html><body></body></html>");
  await injectScript(page, "diagrams.js", { file: await buildBundle() });
}

interface QueueApi {
  queueDiagram(source: string, tone: "light" | "dark"): void;
  cachedDiagram(source: string, tone: "light" | "dark"): string | null | undefined;
  diagramsIdle(): Promise<void>;
  diagramsBusy(): boolean;
  diagramVersion(): number;
}

test.setTimeout(120_000);

test("draws each diagram once per tone with the tone's palette", async ({ page }) => {
  await openPage(page);
  const result = await page.evaluate(async () => {
    const d = (window as unknown as { __diagrams: QueueApi }).__diagrams;
    const source = "flowchart TD\n  A[Start] --> B{Check}\n  B -->|yes| C[Done]";
    d.queueDiagram(source, "light");
    d.queueDiagram(source, "light");
    d.queueDiagram(source, "dark");
    await d.diagramsIdle();
    const light = d.cachedDiagram(source, "light");
    const dark = d.cachedDiagram(source, "dark");
    return { light, dark, version: d.diagramVersion(), busy: d.diagramsBusy() };
  });
  expect(result.version).toBe(2);
  expect(result.busy).toBe(false);
  expect(result.light).toMatch(/^<svg/);
  expect(result.dark).toMatch(/^<svg/);
  expect(result.light).toContain("Start");
  // Node fill from each tone's palette.
  expect(result.light?.toLowerCase()).toContain("#ffffff");
  expect(result.dark?.toLowerCase()).toContain("#2b2b2b");
});

test("draws converted and bracket-label diagrams, and fails bad ones without stopping", async ({ page }) => {
  await openPage(page);
  const result = await page.evaluate(async () => {
    const d = (window as unknown as { __diagrams: QueueApi & { diagramSource(l: string, c: string): string | null } }).__diagrams;
    const flow = d.diagramSource("flow", "st=>start: Start\nop=>operation: Work\ne=>end: End\nst->op->e") as string;
    const seq = d.diagramSource("sequence", "Alice->Bob: Hello; there\nBob-->>Alice: ok") as string;
    const parens = "flowchart LR\n  A[Call f(x)] --> B";
    const broken = "flowchart TD\n  A -->";
    for (const s of [flow, seq, parens, broken]) d.queueDiagram(s, "light");
    await d.diagramsIdle();
    return {
      flow: d.cachedDiagram(flow, "light"),
      seq: d.cachedDiagram(seq, "light"),
      parens: d.cachedDiagram(parens, "light"),
      broken: d.cachedDiagram(broken, "light"),
      leftovers: document.querySelectorAll("[id^='dmmd-'], [id^='mmd-']").length,
    };
  });
  expect(result.flow).toMatch(/^<svg/);
  expect(result.seq).toMatch(/^<svg/);
  expect(result.seq).toMatch(/Hello(;|&#59;) there/);
  expect(result.parens).toMatch(/^<svg/);
  // Drawn from the quoted variant: the first attempt (mmd-3) failed, the second (mmd-4) drew.
  expect(result.parens).toContain('id="mmd-4"');
  expect(result.parens).toContain(" f(x)</tspan>");
  expect(result.broken).toBeNull();
  expect(result.leftovers).toBe(0);
});

test("a git graph draws inside the locked frame: branches, commits and the merge", async ({ page }) => {
  await openPage(page);
  const svg = await page.evaluate(async () => {
    const d = (window as unknown as { __diagrams: QueueApi }).__diagrams;
    const source = "gitGraph\n  commit\n  branch develop\n  checkout develop\n  commit\n  checkout main\n  merge develop";
    d.queueDiagram(source, "light");
    await d.diagramsIdle();
    return d.cachedDiagram(source, "light");
  });
  expect(svg).toMatch(/^<svg/);
  const parsed = await page.evaluate((text) => {
    const doc = new DOMParser().parseFromString(text ?? "", "image/svg+xml");
    return {
      labels: Array.from(doc.querySelectorAll("[class*=branch-label]")).map((l) => (l.textContent ?? "").trim()),
      commits: doc.querySelectorAll("circle").length,
      branches: doc.querySelectorAll("line.branch").length,
    };
  }, svg);
  expect(parsed.labels).toEqual(expect.arrayContaining(["main", "develop"]));
  expect(parsed.branches).toBe(2);
  expect(parsed.commits).toBeGreaterThanOrEqual(3);
  // The page's own lookups are its own again once the drawing is done.
  expect(await page.evaluate(() => Object.prototype.hasOwnProperty.call(document, "querySelector"))).toBe(false);
});

test("a diagram fetches nothing: image shapes, theme CSS, HTML labels and styles stay off the network", async ({ page }) => {
  const requests: string[] = [];
  const server = http.createServer((req, res) => {
    requests.push(req.url ?? "");
    res.writeHead(200, { "content-type": "image/png" }).end();
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  try {
    await page.setContent("<!doctype html><html><body></body></html>");
    await injectScript(page, "diagrams.js", { file: await buildBundle() });
    const sources = [
      `flowchart TD\n  A@{ img: "${base}/img-shape.png", label: "pic", pos: "t", w: 60, h: 60 }\n  A --> B`,
      `%%{init: {"themeCSS": "* { mask-image: url(${base}/theme-css.png) } .node { background: url(${base}/bg.png) }"}}%%\nflowchart TD\n  A --> B`,
      `%%{init: {"htmlLabels": true, "flowchart": {"htmlLabels": true}}}%%\nflowchart TD\n  A["<img src='${base}/html-label.png'>"] --> B`,
      `%%{init: {"themeVariables": {"primaryColor": "url(${base}/variable.png)"}, "fontFamily": "x; background: url(${base}/font.png)"}}%%\nflowchart TD\n  A --> B`,
      `---\nconfig:\n  themeCSS: "rect { fill: url(${base}/front.png) }"\n---\nflowchart TD\n  A --> B`,
      `flowchart TD\n  A --> B\n  style A fill:url(${base}/style.svg#x)\n  classDef c background-image:url(${base}/class.png)\n  class B c`,
    ];
    const drawn = await page.evaluate(async (sources) => {
      const d = (window as unknown as { __diagrams: QueueApi }).__diagrams;
      for (const source of sources) d.queueDiagram(source, "light");
      await d.diagramsIdle();
      return sources.map((s) => d.cachedDiagram(s, "light"));
    }, sources);
    expect(drawn.filter((svg) => typeof svg === "string").length).toBeGreaterThanOrEqual(4);
    // The configuration a diagram brings cannot put its addresses or markup into the drawing.
    for (const svg of drawn.slice(1, 5)) {
      expect(svg ?? "").not.toMatch(/url\(\s*['"]?http|<img|foreignObject/i);
    }
    await page.waitForTimeout(1000);
    expect(requests).toEqual([]);
    // The drawing frames are gone once the drawings are done.
    expect(await page.locator("iframe").count()).toBe(0);
  } finally {
    server.close();
  }
});
