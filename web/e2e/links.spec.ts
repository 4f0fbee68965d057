import { test, expect, type Page } from "@playwright/test";
import { rolldown } from "rolldown";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { injectScript } from "./harness/inject";

// Link cards in real Chromium: the hover card's place and timing over a
// rendered block, the site endpoint of the browser build, and no picture
// fetched while remote content is off.

test.describe.configure({ timeout: 120_000 });

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
let harnessCode = "";
const linksCss = fs.readFileSync(path.join(web, "links/links.css"), "utf8");

test.beforeAll(async () => {
  const bundle = await rolldown({
    input: path.join(web, "e2e/support/links-harness-entry.tsx"),
    platform: "browser",
    resolve: { alias: { "@": web } },
    transform: { define: { "process.env.NODE_ENV": '"production"' }, jsx: "react-jsx" },
    // The bundler takes no stylesheets; the test adds the link card rules itself.
    plugins: [{ name: "no-css", load: (id: string) => (id.endsWith(".css") ? { code: "", moduleType: "js" } : null) }],
    logLevel: "silent",
  });
  const { output } = await bundle.generate({ format: "iife", codeSplitting: false });
  harnessCode = output[0].code;
  await bundle.close();
});

const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==",
  "base64",
);

function record(url: string) {
  const host = new URL(url).host;
  return {
    url,
    title: `Title of ${host}`,
    description: `About ${host}`,
    image: `https://img.example/${host}.png`,
    site: host,
    icon: `https://img.example/${host}-icon.png`,
    framable: true,
  };
}

async function load(page: Page, html: string, embed = "https://embed.example/post") {
  const lookups: string[] = [];
  const images: string[] = [];
  await page.route("**/api/link-preview?**", (route) => {
    const url = new URL(route.request().url()).searchParams.get("url")!;
    lookups.push(url);
    return route.fulfill({ json: record(url) });
  });
  await page.route("https://img.example/**", (route) => {
    images.push(route.request().url());
    return route.fulfill({ body: PNG, contentType: "image/png" });
  });
  await page.setViewportSize({ width: 1000, height: 700 });
  await page.goto("/app");
  await page.addStyleTag({ content: linksCss });
  await injectScript(page, "links.js", { code: harnessCode });
  await page.waitForFunction(() => !!window.__linksHarness);
  await page.evaluate(([h, e]) => window.__linksHarness.mount(h, e), [html, embed]);
  return { lookups, images };
}

const blocks = `
  <div class="tq-block"><p style="margin:0">Top <a id="right" href="https://right.example/" style="margin-left:900px">right</a></p></div>
  <div class="tq-block" style="margin-top:420px"><p>Low <a id="low" href="https://low.example/">low</a> and
    <a id="mail" href="mailto:a@example.com">mail</a></p></div>`;

test("hover card: waits, clamps to the right edge, opens upwards near the bottom, never for mailto", async ({ page }) => {
  const { lookups } = await load(page, blocks);
  await page.evaluate(() => window.__linksHarness.remoteImages(true));
  const card = page.locator(".tq-linkcard");

  await page.locator("#mail").hover();
  await page.waitForTimeout(700);
  await expect(card).toHaveCount(0);

  const right = await page.locator("#right").boundingBox();
  await page.locator("#right").hover();
  await expect(card).toBeVisible();
  await expect(card).toContainText("Title of right.example");
  // Measure after the pop-in: it starts at 95 % scale.
  await card.evaluate((el) => Promise.all(el.getAnimations().map((a) => a.finished)));
  let box = (await card.boundingBox())!;
  expect(box.width).toBe(320);
  expect(box.x).toBeLessThanOrEqual(1000 - 332 + 0.5);
  expect(box.y).toBeCloseTo(right!.y + right!.height + 6, 0);
  expect(await card.evaluate((el) => getComputedStyle(el).position)).toBe("fixed");

  const low = (await page.locator("#low").boundingBox())!;
  await page.locator("#low").hover();
  await expect(card).toContainText("Title of low.example");
  expect(low.y + low.height + 260).toBeGreaterThan(700);
  // Opens upwards; allow for the pop-in scale still settling.
  await expect
    .poll(async () => {
      const b = (await card.boundingBox())!;
      return Math.round(b.y + b.height);
    })
    .toBe(Math.round(low.y - 6));

  await page.mouse.move(500, 10);
  await expect(card).toHaveCount(0);
  expect(lookups).toContain("https://low.example/");
  expect(lookups).not.toContain("mailto:a@example.com");
});

test("nothing is looked up or fetched while remote content is off; allowing it loads them", async ({ page }) => {
  const { images, lookups } = await load(page, blocks);
  const embed = page.locator("a.tq-embed");
  await expect(embed).toContainText("embed.example");
  await expect(embed).toContainText("https://embed.example/post");
  await page.locator("#low").hover();
  await expect(page.locator(".tq-linkcard")).toContainText("https://low.example/");
  await page.waitForTimeout(300);
  expect(images).toEqual([]);
  expect(lookups).toEqual([]);
  await expect(page.locator(".tq-linkcard img, a.tq-embed img")).toHaveCount(0);

  await page.evaluate(() => window.__linksHarness.remoteImages(true));
  await expect(embed).toContainText("Title of embed.example");
  await expect(embed).toContainText("About embed.example");
  const picture = embed.locator("img.tq-embed-image");
  await expect(picture).toBeVisible();
  await expect.poll(() => picture.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(1);
  expect(images).toContain("https://img.example/embed.example.png");
  const height = await embed.evaluate((el) => el.getBoundingClientRect().height);
  expect(height).toBe(88);
});
