// Hostile documents opened in the browser build the way a person opens a
// file (Ctrl+O and the file chooser), with remote content off as it starts:
// a server on 127.0.0.1 records every request the documents could make.
import { test, expect, type FileChooser, type Page } from "@playwright/test";
import http from "node:http";
import type { AddressInfo } from "node:net";

test.describe.configure({ timeout: 120_000 });

let server: http.Server;
let base = "";
const hits: string[] = [];

test.beforeAll(async () => {
  server = http.createServer((req, res) => {
    hits.push(req.url ?? "");
    res.writeHead(200, { "content-type": "image/png" }).end();
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});
test.afterAll(() => server.close());
test.beforeEach(() => {
  hits.length = 0;
});

async function start(page: Page): Promise<{ lookups: string[]; errors: string[] }> {
  const lookups: string[] = [];
  const errors: string[] = [];
  page.on("request", (r) => {
    if (r.url().includes("/api/link-preview")) lookups.push(r.url());
  });
  page.on("pageerror", (e) => errors.push(String(e)));
  // Without the picker API the app asks through a file input, which the test answers.
  await page.addInitScript(() => {
    delete (window as unknown as Record<string, unknown>).showOpenFilePicker;
  });
  await page.goto("/app");
  await expect(page.getByRole("button", { name: "New folder" })).toBeVisible({ timeout: 30_000 });
  return { lookups, errors };
}

async function openDocument(page: Page, name: string, text: string): Promise<void> {
  // The library screen is drawn by the static page before its script takes the
  // keys, so a press that comes too early is tried again.
  let chooser: FileChooser | null = null;
  for (let i = 0; i < 30 && !chooser; i += 1) {
    const waiting = page.waitForEvent("filechooser", { timeout: 1000 }).catch(() => null);
    await page.keyboard.press("Control+o");
    chooser = await waiting;
  }
  if (!chooser) throw new Error("Ctrl+O never opened the file chooser");
  await chooser.setFiles({ name, mimeType: "text/markdown", buffer: Buffer.from(text, "utf8") });
  await expect(page.locator(".tq-canvas .tq-block").first()).toBeVisible({ timeout: 30_000 });
}

test("opening hostile documents sends no request with remote content off", async ({ page }) => {
  const { lookups } = await start(page);
  const text = [
    "# Hostile",
    "",
    `![pic](${base}/image.png)`,
    "",
    `${base}/bare-link`,
    "",
    `A [link](${base}/hovered) to rest on.`,
    "",
    `<span class="md-blocked" data-blocked="remote">Looks like a placeholder</span>`,
    "",
    "```mermaid",
    "flowchart TD",
    `  A@{ img: "${base}/img-shape.png", label: "pic", pos: "t", w: 60, h: 60 }`,
    "  A --> B",
    "```",
    "",
    "```mermaid",
    `%%{init: {"themeCSS": "* { mask-image: url(${base}/theme-css.png) }"}}%%`,
    "flowchart TD",
    "  C --> D",
    "```",
    "",
    "```mermaid",
    `%%{init: {"htmlLabels": true, "flowchart": {"htmlLabels": true}}}%%`,
    "flowchart TD",
    `  E["<img src='${base}/html-label.png'>"] --> F`,
    "```",
    "",
    `<div class="md-mermaid">flowchart TD\n  G@{ img: "${base}/raw-div.png" } --> H</div>`,
    "",
  ].join("\n");
  await openDocument(page, "hostile.md", text);
  // Diagrams settle (drawn or failed), the card stands, the link is rested on.
  await expect(page.locator(".md-mermaid:not([data-rendered]):not([data-failed])")).toHaveCount(0, { timeout: 60_000 });
  await expect(page.locator(".tq-embed")).toContainText(`${base}/bare-link`);
  await page.locator(`a[href="${base}/hovered"]`).hover();
  await expect(page.locator(".tq-linkcard")).toContainText(`${base}/hovered`);
  // The look-alike placeholder written in the document switches nothing on.
  await page.getByText("Looks like a placeholder").click();
  await page.waitForTimeout(1500);
  await expect(page.locator(".md-blocked[data-blocked=remote]")).toHaveCount(1);
  expect(hits).toEqual([]);
  expect(lookups).toEqual([]);

  // The renderer's own placeholder does switch remote content on (the click
  // on the look-alike opened its block for editing: leave it first).
  await page.keyboard.press("Escape");
  await expect(page.locator(".tq-edit")).toHaveCount(0);
  await page.locator(".md-blocked[data-blocked=remote]").click();
  await expect.poll(() => hits).toContain("/image.png");
});

test("SVG links and image-map areas leave the app tab where it is; a document cannot pose as the host", async ({ page, context }) => {
  const { errors } = await start(page);
  const png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";
  const text = [
    "# Links",
    "",
    `<div id="__tolvaneHost">clobber</div>`,
    "",
    `<svg width="200" height="40"><a xlink:href="${base}/svg-link"><rect width="200" height="40" fill="#ccc"></rect></a></svg>`,
    "",
    `<map name="m"><area shape="rect" coords="0,0,200,40" href="${base}/area-link"></map><img src="${png}" usemap="#m" width="200" height="40" style="width:200px;height:40px">`,
    "",
  ].join("\n");
  await openDocument(page, "links.md", text);
  const app = page.url();
  const popups: string[] = [];
  context.on("page", (p) => popups.push(p.url()));
  await page.locator(".tq-block svg rect").first().click();
  await page.locator(".tq-block img[usemap]").click({ position: { x: 20, y: 20 } });
  await page.waitForTimeout(1000);
  expect(page.url()).toBe(app);
  // The host object is read from the window itself: no drag strip of the
  // desktop program appears, and a relative image is simply not found.
  await openDocument(page, "second.md", "# Second\n\n![x](pic.png)\n");
  await expect(page.locator(".md-blocked[data-blocked=missing]")).toContainText("Image not found");
  await expect(page.locator(".tq-drag")).toHaveCount(0);
  expect(errors).toEqual([]);
});

/**
 * The clipboard's HTML flavour, or null while a write is landing: the browser
 * may commit a write after its promise resolved, and a flavour asked for
 * after that belongs to no read any more.
 */
function clipboardHtml(page: Page): Promise<string | null> {
  return page.evaluate(async () => {
    try {
      const [item] = await navigator.clipboard.read();
      return await (await item.getType("text/html")).text();
    } catch (error) {
      if (error instanceof DOMException && error.message.includes("Clipboard data has changed")) return null;
      throw error;
    }
  });
}

test("a drawing's pictures stay unloaded on every way out of the page", async ({ page, context }) => {
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  await start(page);
  const text = [
    "# Ways out",
    "",
    "Words before the drawing.",
    "",
    "```mermaid",
    "sequenceDiagram",
    "  participant Alice",
    `  properties Alice: {"icon": "${base}/x01.png"}`,
    "  Alice->>Bob: Hi",
    "```",
    "",
  ].join("\n");
  await openDocument(page, "ways-out.md", text);
  await expect(page.locator(".md-mermaid[data-rendered]")).toHaveCount(1, { timeout: 60_000 });
  const menu = async (item: string) => {
    await page.locator(".tq-canvas .tq-block", { hasText: "Words before" }).click({ button: "right" });
    await page.getByRole("menu", { name: "Document" }).getByRole("menuitem", { name: item }).click();
  };
  await menu("Copy as rich text");
  await expect(page.getByText("Copied. Paste it into Teams, Word, an email or a doc.")).toBeVisible();
  await expect.poll(() => clipboardHtml(page)).toMatch(/<img[^>]*src="data:image\/png/);
  // A selection holding the drawing, copied with the keyboard.
  await page.keyboard.press("Escape");
  await page.evaluate(() => {
    const range = document.createRange();
    range.selectNodeContents(document.querySelector(".tq-canvas")!);
    getSelection()!.removeAllRanges();
    getSelection()!.addRange(range);
  });
  await page.keyboard.press("Control+c");
  await expect.poll(() => clipboardHtml(page)).toMatch(/<img[^>]*src="data:image\/png/);
  await page.evaluate(() => getSelection()!.removeAllRanges());
  for (const item of ["Export HTML…", "Export Word…"]) {
    const download = page.waitForEvent("download");
    await menu(item);
    await (await download).path();
  }
  await page.waitForTimeout(1000);
  expect(hits).toEqual([]);
});

test("a document cannot lay a placeholder or a link over its text to catch the first click", async ({ page }) => {
  await start(page);
  const cover = "position:absolute;left:0;top:0;opacity:0;font-size:300px;line-height:1;z-index:50";
  const text = [
    "# Cover",
    "",
    `<span style="${cover}"><img src="${base}/covered.png"></span>`,
    "",
    `<a href="${base}/covered-link" style="${cover};color:transparent">here</a>`,
    "",
    "A paragraph the reader clicks into, long enough to hold the pointer for a moment.",
    "",
    `![far](${base}/far.png)`,
    "",
  ].join("\n");
  await openDocument(page, "cover.md", text);
  const paragraph = page.locator(".tq-canvas p", { hasText: "A paragraph the reader" });
  await paragraph.click({ position: { x: 40, y: 8 } });
  await page.waitForTimeout(1500);
  await expect(page.locator(".tq-peek")).toHaveCount(0);
  expect(hits).toEqual([]);
  // Both stay where they are written, visible.
  for (const el of [page.locator(".md-blocked").first(), page.locator(`a[href="${base}/covered-link"]`)]) {
    const style = await el.evaluate((e) => {
      const s = getComputedStyle(e.closest("span[style], a") ?? e);
      return { position: s.position, opacity: s.opacity };
    });
    expect(style).toEqual({ position: "static", opacity: "1" });
  }
});
