import { test, expect } from "@playwright/test";
import { holdChunks } from "./support/hold-chunks";

test.describe("static export", () => {
  test("the editor page renders the empty app root, then the library on the client", async ({ page }) => {
    const res = await page.request.get("/app");
    expect(await res.text()).toContain('<div class="tq-app"></div>');
    await page.goto("/app");
    await expect(page.locator("[data-app-shell] main#main")).toBeVisible({ timeout: 20_000 });
  });

  test("the library shows and works without the document screen's code, which loads after the first paint", async ({ page }) => {
    // Every script the markup does not name waits until released.
    const html = await (await page.request.get("/app")).text();
    const named = new Set([...html.matchAll(/\/_next\/static\/chunks\/[^"]+\.js/g)].map((m) => m[0]));
    const held: string[] = [];
    let release = () => {};
    const released = new Promise<void>((resolve) => (release = resolve));
    await page.route("**/_next/static/chunks/*.js", async (route) => {
      const path = new URL(route.request().url()).pathname;
      if (!named.has(path)) {
        held.push(path);
        await released;
      }
      await route.continue();
    });
    await page.goto("/app");
    await expect(page.locator("[data-app-shell] main#main")).toBeVisible({ timeout: 20_000 });
    const nav = page.getByRole("navigation", { name: "Main" });
    await nav.getByRole("button", { name: /^Documents/ }).click();
    await expect(page.locator("main#main").getByRole("heading", { level: 1 })).toHaveText("Documents");
    // Once the library is painted, the document screen is fetched ahead of use.
    await expect.poll(() => held.length).toBeGreaterThan(0);
    release();
    await nav.getByRole("button", { name: "Overview" }).click();
    await page.getByRole("button", { name: "Open the sample report" }).click();
    // A click on a block and keys at once: the keys reach the block's editor.
    await page.locator(".tq-canvas .tq-block", { hasText: "The self-serve tier is on track" }).click();
    await page.keyboard.type("XYZ");
    await expect(page.locator(".tq-edit .cm-content")).toContainText("XYZ");
  });

  test("a document shows without the editors' code; a click before it arrives opens the block at the clicked word, keys kept", async ({ page }) => {
    // The editors' code (the scripts holding CodeMirror's view) waits until released.
    const { held, release } = await holdChunks(page, "cm-content");
    await page.goto("/app");
    await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: "Overview" }).click();
    await page.getByRole("button", { name: "Open the sample report" }).click();
    const block = page.locator(".tq-canvas .tq-block", { hasText: "The self-serve tier is on track" });
    await expect(block).toBeVisible();
    // Asked for once the document is painted, not before.
    await expect.poll(() => held.length).toBeGreaterThan(0);
    const point = await block.evaluate((el) => {
      const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.textContent!.indexOf("self-serve");
        if (at < 0) continue;
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + 1);
        const r = range.getBoundingClientRect();
        return { x: r.left + 1, y: r.top + r.height / 2 };
      }
      throw new Error("word not found");
    });
    await page.mouse.click(point.x, point.y);
    await page.keyboard.type("QQ");
    await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(0);
    release();
    await expect(page.locator(".tq-edit .cm-content")).toContainText("The QQself-serve tier");
    await expect(page.locator(".tq-edit .cm-content")).toBeFocused();
  });

  test("unknown addresses get the not-found page with status 404", async ({ page }) => {
    const res = await page.goto("/no-such-page");
    expect(res?.status()).toBe(404);
  });
});
