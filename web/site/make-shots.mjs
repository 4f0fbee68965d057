// Takes the landing page's four screenshots from the program itself: serves
// the static export, drives the editor at /app in Chromium and writes each
// view as WebP (2480 × 1532). Run after `next build` (scripts/build.sh does):
//   node site/make-shots.mjs            writes out/shots (this build only)
//   node site/make-shots.mjs --public   also refreshes the copies in public/shots
// A machine without Chromium keeps the committed copies and says so.
import { chromium } from "playwright-core";
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import { fileURLToPath } from "node:url";

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const targets = [path.join(web, "out", "shots")];
if (process.argv.includes("--public")) targets.push(path.join(web, "public", "shots"));

const CHROMIUM = "/usr/bin/chromium";
const VIEW = { width: 1240, height: 766 }; // × 2 = 2480 × 1532
const QUALITY = 0.72;

if (!fs.existsSync(CHROMIUM) || !fs.existsSync(path.join(web, "out", "app.html"))) {
  console.warn("make-shots: no Chromium or no static export; the committed screenshots stay");
  process.exit(0);
}

const freePort = () =>
  new Promise((resolve) => {
    const s = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });

const port = await freePort();
const server = spawn(process.execPath, [path.join(web, "e2e", "serve.mjs"), "--port", String(port)], { stdio: "ignore" });
const base = `http://127.0.0.1:${port}`;
for (let i = 0; i < 100; i++) {
  try {
    if ((await fetch(`${base}/app`)).ok) break;
  } catch {
    /* not listening yet */
  }
  await new Promise((r) => setTimeout(r, 100));
}

/** PNG bytes → WebP bytes, encoded by the browser's own canvas. */
async function toWebp(page, png) {
  const dataUrl = await page.evaluate(
    async ({ b64, quality }) => {
      const img = new Image();
      img.src = `data:image/png;base64,${b64}`;
      await img.decode();
      const canvas = document.createElement("canvas");
      canvas.width = img.naturalWidth;
      canvas.height = img.naturalHeight;
      canvas.getContext("2d").drawImage(img, 0, 0);
      return canvas.toDataURL("image/webp", quality);
    },
    { b64: png.toString("base64"), quality: QUALITY },
  );
  return Buffer.from(dataUrl.slice(dataUrl.indexOf(",") + 1), "base64");
}

async function save(page, name) {
  await page.waitForTimeout(600); // let transitions settle
  const webp = await toWebp(page, await page.screenshot());
  for (const dir of targets) {
    fs.mkdirSync(dir, { recursive: true });
    fs.writeFileSync(path.join(dir, name), webp);
  }
  console.log(`make-shots: ${name} ${(webp.length / 1024).toFixed(0)} KiB`);
}

async function openSample(page) {
  await page.goto(`${base}/app`);
  await page.getByRole("button", { name: "Open the sample report" }).click();
  await page.locator(".tq-canvas .tq-block").first().waitFor({ timeout: 30_000 });
  await page.waitForTimeout(800); // diagrams and images
}

/** A fresh load of the documents page (a fragment change alone would not reload). */
async function showLibrary(page) {
  await page.goto("about:blank");
  await page.goto(`${base}/app#documents`);
  await page.locator("#library-search").waitFor();
}

async function pasteDraft(page, text) {
  await page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData("text/plain", t);
    document.body.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
  await page.locator(".tq-canvas .tq-block").first().waitFor({ timeout: 30_000 });
}

const browser = await chromium.launch({ executablePath: CHROMIUM, args: ["--no-sandbox", "--headless"] });
let failed = false;
try {
  // Each view starts from an empty library, as a new user's would.
  // The one-time tip about the edges is taken as seen, so no toast covers a shot.
  const fresh = async () => {
    const context = await browser.newContext({ viewport: VIEW, deviceScaleFactor: 2, colorScheme: "light" });
    await context.addInitScript(() => localStorage.setItem("edge-tip", "1"));
    return context.newPage();
  };

  // 1. The canvas: the sample report as it opens.
  let page = await fresh();
  await openSample(page);
  await save(page, "canvas.webp");

  // 2. The repaired nested fence, in the night theme with a serif face.
  page = await fresh();
  await page.goto(`${base}/app`);
  await page.evaluate(() => localStorage.setItem("reading", JSON.stringify({ docTheme: "night", typeface: "serif" })));
  await openSample(page);
  await page.getByRole("heading", { name: "Integration notes" }).evaluate((el) => el.scrollIntoView({ block: "start" }));
  await save(page, "fixes.webp");

  // 3. The PDF inspector on the sample report.
  page = await fresh();
  await openSample(page);
  await page.keyboard.press("Control+p");
  const inspector = page.getByRole("dialog", { name: "PDF inspector" });
  try {
    await inspector.waitFor({ timeout: 20_000 });
    await inspector.locator(".pdf-status").filter({ hasNotText: "Laying out" }).waitFor({ timeout: 60_000 });
    await page.waitForTimeout(1500); // the pages' images
    await save(page, "inspector.webp");
  } catch {
    console.warn("make-shots: the PDF inspector did not open; inspector.webp is left as it was");
  }

  // 4. The library with a few documents and a folder.
  const lib = await fresh();
  await openSample(lib);
  await lib.waitForTimeout(1800); // the library entry is written after 1500 ms
  const drafts = [
    "# Client brief: Harbor Analytics\n\nScope, timeline and the three reports the client expects by October.\n\n| Report | Due |\n|---|---|\n| Audit | 3 Oct |\n| Plan | 17 Oct |\n",
    "# Release notes 2.4\n\n- Faster export of long tables\n- Footnotes keep their numbers\n- Diagrams follow the theme\n",
    "# Interview notes\n\n> The onboarding email was the first thing that made sense.\n\nFive of seven users found the pricing page on their own.\n",
    "# SEO audit: example.org\n\nTitles are too long on 40 % of the pages. Descriptions are missing on the blog.\n",
  ];
  for (const draft of drafts) {
    await showLibrary(lib);
    await pasteDraft(lib, draft);
    await lib.waitForTimeout(1800);
  }
  await showLibrary(lib);
  await lib.getByRole("button", { name: "New folder" }).first().click();
  await lib.getByLabel("Name").fill("Harbor Analytics");
  await lib.getByRole("button", { name: "Create folder" }).click();
  await showLibrary(lib);
  await lib.locator("[aria-label^='Open northwind']").first().waitFor();
  await save(lib, "library.webp");
} catch (error) {
  failed = true;
  console.error("make-shots:", error);
} finally {
  await browser.close();
  server.kill();
}
process.exit(failed ? 1 : 0);
