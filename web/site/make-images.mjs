// Draws the site's icons and social card with Chromium and writes them to
// public/. Run by hand after the brand changes: node site/make-images.mjs
import { chromium } from "playwright-core";
import path from "node:path";
import { fileURLToPath } from "node:url";

const out = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "public");

// The brand mark of ui/brand.tsx, on a 32-unit grid.
const mark = (size) => `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32" width="${size}" height="${size}" fill="none">
<rect x="1" y="1" width="30" height="30" rx="8" fill="#0a0a0a"/>
<rect x="1.5" y="1.5" width="29" height="29" rx="7.5" stroke="#ffffff" stroke-opacity="0.16"/>
<g stroke-width="2.6" stroke-linecap="round" stroke-linejoin="round">
<path d="M7 21.5V10.5l4.5 5.5 4.5-5.5v11" stroke="#ffffff"/>
<path d="M23 10.5v10.2M19.4 16.8 23 21l3.6-4.2" stroke="#4d7dfa"/></g></svg>`;

const icons = [
  ["icon.png", 512],
  ["icon-512.png", 512],
  ["icon-192.png", 192],
  ["apple-icon.png", 180],
];

const card = `<div style="width:1200px;height:630px;box-sizing:border-box;padding:88px;background:#0a0a0a;
  background-image:radial-gradient(900px 420px at 0% 100%, #1b2644, transparent);color:#fcfcfc;
  font-family:'DejaVu Sans','Liberation Sans',sans-serif;display:flex;flex-direction:column;justify-content:space-between">
  <div style="display:flex;align-items:center;gap:28px">${mark(96)}<span style="font-size:64px;font-weight:700;letter-spacing:-2px">Tolvane</span></div>
  <div style="font-size:54px;line-height:1.15;font-weight:600;letter-spacing:-1px;max-width:980px">Open, fix and export Markdown files as clean documents.</div>
  <div style="font-size:26px;color:#a6a6a6">Broken tables, code fences and citations repaired on screen. Every PDF page checked.</div>
</div>`;

const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox", "--headless"] });
try {
  const page = await browser.newPage({ deviceScaleFactor: 1 });
  for (const [name, size] of icons) {
    await page.setViewportSize({ width: size, height: size });
    await page.setContent(`<body style="margin:0;background:transparent">${mark(size)}</body>`);
    await page.screenshot({ path: path.join(out, name), omitBackground: true });
  }
  await page.setViewportSize({ width: 1200, height: 630 });
  await page.setContent(`<body style="margin:0">${card}</body>`);
  await page.screenshot({ path: path.join(out, "opengraph-image.png") });
} finally {
  await browser.close();
}
