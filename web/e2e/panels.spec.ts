// The document screen's edges: chapters at the left, the document menu at
// the right, opened by the pointer (with their delays), by keys, hints and
// right-click, pinned on wide windows, closed by Escape and presses outside.
import { test, expect, type Page } from "@playwright/test";

test.describe.configure({ timeout: 90_000 });

const right = (page: Page) => page.locator('.tq-edge[data-edge="right"]');
const left = (page: Page) => page.locator('.tq-edge[data-edge="left"]');
const menuPanel = (page: Page) => page.getByRole("complementary", { name: "Document menu" });

async function openSample(page: Page, settings: Record<string, unknown> = {}) {
  await page.goto("/app");
  await page.evaluate((s) => {
    localStorage.setItem("edge-tip", "1");
    localStorage.setItem("reading", JSON.stringify(s));
  }, settings);
  await page.reload();
  await page.getByRole("button", { name: "Open the sample report" }).click();
  await expect(page.locator(".tq-canvas .tq-block").first()).toBeVisible({ timeout: 30_000 });
}

test("the pointer opens the menu 90 ms after reaching the right edge and closes it 260 ms after going far", async ({ page }) => {
  await page.setViewportSize({ width: 1200, height: 800 });
  await openSample(page);
  // Time moves only when the test says so.
  await page.clock.install({ time: new Date("2026-01-01T00:00:00Z") });
  await page.clock.pauseAt(new Date("2026-01-01T00:00:01Z"));
  const x = (fromRight: number) => 1200 - fromRight;
  await page.mouse.move(600, 400);
  await page.mouse.move(x(20), 400);
  await page.clock.runFor(80);
  await expect(right(page)).not.toHaveAttribute("data-open");
  await page.clock.runFor(20);
  await expect(right(page)).toHaveAttribute("data-open", "");
  await page.mouse.move(x(200), 400); // between the two distances: stays
  await page.clock.runFor(1000);
  await expect(right(page)).toHaveAttribute("data-open", "");
  await page.mouse.move(x(400), 400);
  await page.clock.runFor(200);
  await page.mouse.move(x(10), 400); // back before the close fell due
  await page.clock.runFor(1000);
  await expect(right(page)).toHaveAttribute("data-open", "");
  await page.mouse.move(x(400), 400);
  await page.clock.runFor(250);
  await expect(right(page)).toHaveAttribute("data-open", "");
  await page.clock.runFor(20);
  await expect(right(page)).not.toHaveAttribute("data-open");
  // The left edge the same way; leaving the body closes it.
  await page.mouse.move(5, 400);
  await page.clock.runFor(100);
  await expect(left(page)).toHaveAttribute("data-open", "");
  await page.mouse.move(600, -10);
  await page.evaluate(() => document.querySelector(".tq-body")!.dispatchEvent(new PointerEvent("pointerleave")));
  await page.clock.runFor(300);
  await expect(left(page)).not.toHaveAttribute("data-open");
});

for (const [width, pinned] of [[1238, true], [1237, false]] as const) {
  test(`a body ${width} px wide ${pinned ? "pins" : "does not pin"} the panels whose setting is Always`, async ({ page }) => {
    await page.setViewportSize({ width, height: 800 });
    await openSample(page, { chapters: "always", menu: "always" });
    for (const edge of [left(page), right(page)]) {
      if (pinned) await expect(edge).toHaveAttribute("data-fixed", "");
      else await expect(edge).not.toHaveAttribute("data-fixed");
    }
    if (pinned) await expect(page.locator(".tq-body")).toHaveAttribute("data-rails", "");
  });
}

test("hints, keys and the menu open panels; Escape and a press outside close them, the press doing nothing else", async ({ page }) => {
  await page.setViewportSize({ width: 1200, height: 800 });
  await openSample(page);
  await page.getByRole("button", { name: "Menu", exact: true }).click();
  await expect(right(page)).toHaveAttribute("data-open", "");
  // Asked for: it stays when the pointer goes away, until Escape.
  await page.mouse.move(600, 400);
  await page.waitForTimeout(400);
  await expect(right(page)).toHaveAttribute("data-open", "");
  await page.keyboard.press("Escape");
  await expect(right(page)).not.toHaveAttribute("data-open");

  await page.keyboard.press("Control+Shift+O");
  await expect(left(page)).toHaveAttribute("data-open", "");
  const paragraph = page.locator(".tq-canvas .tq-block", { hasText: "The self-serve tier is on track" });
  await paragraph.click();
  await expect(left(page)).not.toHaveAttribute("data-open");
  await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(0); // swallowed
  await paragraph.click();
  await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(1); // the next press acts

  await page.keyboard.press("Escape");
  await page.keyboard.press("Control+Shift+U");
  await expect(menuPanel(page).getByRole("heading", { name: "Links and footnotes" })).toBeVisible();
  await expect(menuPanel(page)).toContainText("example.com");
  await menuPanel(page).getByRole("button", { name: "Back to the menu" }).click();
  await expect(menuPanel(page).getByRole("button", { name: "Appearance" })).toBeVisible();
  await menuPanel(page).getByRole("button", { name: "Appearance" }).click();
  // A sub-panel keeps the right edge open.
  await expect(right(page)).toHaveAttribute("data-open", "");
  await expect(menuPanel(page).getByRole("heading", { name: "Appearance" })).toBeVisible();
  await menuPanel(page).getByRole("radiogroup", { name: "Text size" }).getByRole("radio", { name: "XL" }).click();
  await expect(page.locator(".tq-app")).toHaveAttribute("data-size", "xl");
});

test("the menu shows the keys that act in a browser and its Library row leads back to the library", async ({ page }) => {
  await page.setViewportSize({ width: 1200, height: 800 });
  await openSample(page);
  await page.getByRole("button", { name: "Menu", exact: true }).click();
  const hints = await menuPanel(page)
    .locator(".tq-row")
    .evaluateAll((rows) => Object.fromEntries(rows.map((r) => [r.querySelector(".tq-row-label")!.textContent, r.querySelector("kbd")?.textContent ?? ""])));
  expect(hints).toMatchObject({
    "Export PDF…": "Ctrl+P",
    "Markdown source": "Ctrl+/",
    Chapters: "Shift+Ctrl+O",
    "Links and footnotes": "Shift+Ctrl+U",
    New: "",
    "Open…": "Ctrl+O",
    "Find and replace": "Ctrl+F",
    "Focus mode": "F8",
  });
  await menuPanel(page).getByRole("button", { name: "Library" }).click();
  await expect(page.locator("main#main")).toBeVisible();
});

test("right-click opens the Document menu except on links, inputs, code editors and on selected text", async ({ page }) => {
  await page.setViewportSize({ width: 1200, height: 800 });
  await openSample(page);
  const menu = page.getByRole("menu", { name: "Document" });
  await page.locator(".tq-canvas .tq-block", { hasText: "Three of four regions" }).click({ button: "right" });
  await expect(menu).toBeVisible();
  await expect(menu.getByRole("menuitem", { name: "Chapters" })).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(menu).toHaveCount(0);

  await page.locator(".tq-canvas a[href]").first().click({ button: "right" });
  await expect(menu).toHaveCount(0);
  await page.keyboard.press("Escape");

  // On selected text the platform's menu stays; away from it the document menu opens (Chromium drops the
  // selection on that press, WebKit keeps it: the desktop test right-clicks with the text still selected).
  await page.locator(".tq-canvas .tq-block", { hasText: "Three of four regions" }).dblclick();
  await page.keyboard.press("Escape");
  const selected = await page.evaluate(() => {
    const p = Array.from(document.querySelectorAll(".tq-canvas p")).find((el) => el.textContent?.includes("Three of four"))!;
    const range = document.createRange();
    range.selectNodeContents(p);
    getSelection()!.removeAllRanges();
    getSelection()!.addRange(range);
    // Whether the page took the last right-click (the platform's menu shows when it did not).
    addEventListener("contextmenu", (e) => document.body.setAttribute("data-menu-taken", String(e.defaultPrevented)));
    const r = range.getClientRects()[0];
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await page.mouse.click(selected.x, selected.y, { button: "right" });
  await expect(page.locator("body")).toHaveAttribute("data-menu-taken", "false");
  await expect(menu).toHaveCount(0);
  expect(await page.evaluate(() => getSelection()!.toString())).toContain("Three of four");
  const away = await page.locator(".tq-canvas h2", { hasText: "Results so far" }).boundingBox();
  await page.mouse.click(away!.x + 20, away!.y + away!.height / 2, { button: "right" });
  await expect(menu).toBeVisible();
  await expect(page.locator("body")).toHaveAttribute("data-menu-taken", "true");
});

test("the chapters panel lists the document's headings and jumps to one", async ({ page }) => {
  await page.setViewportSize({ width: 1200, height: 800 });
  await openSample(page);
  // The blocks past the first screen are drawn a slice at a time: read the headings once all are in.
  await expect(page.locator(".tq-canvas .tq-block[data-pending]")).toHaveCount(0);
  const headings = await page.locator(".tq-canvas :is(h1, h2, h3, h4, h5, h6)").allTextContents();
  await page.keyboard.press("Control+Shift+O");
  const panel = page.getByRole("complementary", { name: "Chapters" });
  await expect(panel.locator(".tq-chapter")).toHaveText(headings);
  await expect(panel.locator(".tq-panel-foot")).toHaveText(/^[\d,]+ words · \d+ min read$/);
  await panel.getByRole("button", { name: "Risks", exact: true }).click();
  await expect(left(page)).not.toHaveAttribute("data-open");
  await expect(page.locator(".tq-canvas h2", { hasText: "Risks" })).toBeInViewport();
});

test.describe("a device without hover", () => {
  test.use({ hasTouch: true, isMobile: true, viewport: { width: 900, height: 800 } });

  test("edges never open by position and the hints show even with edge hints off", async ({ page }) => {
    await openSample(page, { hints: false });
    expect(await page.evaluate(() => matchMedia("(hover: hover)").matches)).toBe(false);
    await page.mouse.move(450, 400);
    await page.mouse.move(895, 400);
    await page.waitForTimeout(300);
    await expect(right(page)).not.toHaveAttribute("data-open");
    await expect(page.getByRole("button", { name: "Menu", exact: true })).toBeVisible();
    await page.getByRole("button", { name: "Chapters", exact: true }).tap();
    await expect(left(page)).toHaveAttribute("data-open", "");
  });
});

test("the edge tip shows once per storage", async ({ page }) => {
  await page.goto("/app");
  await page.getByRole("button", { name: "Open the sample report" }).click();
  const tip = page.locator(".tq-toast", { hasText: "Reach the left edge for chapters" });
  await expect(tip).toBeVisible();
  expect(await page.evaluate(() => localStorage.getItem("edge-tip"))).toBe("1");
  await page.reload();
  await page.getByRole("button", { name: "New document" }).first().click();
  await expect(page.locator(".tq-split")).toBeVisible();
  await page.waitForTimeout(300);
  await expect(tip).toHaveCount(0);
});

test("with a link preview open the right hint hides and the right edge does not open the menu", async ({ page }) => {
  await page.setViewportSize({ width: 1400, height: 800 });
  await openSample(page);
  await page.locator(".tq-canvas a[href^='https://example.com']").first().click();
  await expect(page.getByLabel("Link preview")).toBeVisible();
  await expect(page.getByRole("button", { name: "Menu", exact: true })).toHaveCount(0);
  const body = (await page.locator(".tq-body").boundingBox())!;
  await page.mouse.move(body.x + body.width / 2, 400);
  await page.mouse.move(body.x + body.width - 10, 400);
  await page.waitForTimeout(400);
  await expect(right(page)).not.toHaveAttribute("data-open");
  // Asked for, the menu still opens.
  await page.keyboard.press("Control+Shift+U");
  await expect(right(page)).toHaveAttribute("data-open", "");
});
