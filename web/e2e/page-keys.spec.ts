import { test, expect, type Page } from "@playwright/test";
import { installFakeHost } from "./support/fake-host";

// The keys that scroll the document work whenever no field or editor has the
// keyboard: also right after find closes, without a click in the page first;
// Ctrl+Home and Ctrl+End reach the top and the end of a long document whose
// end is not drawn yet.

test.describe.configure({ timeout: 120_000 });

const PATH = "/home/tester/long.md";
const BLOCKS = 900;
const DOC =
  Array.from({ length: BLOCKS }, (_, i) =>
    i % 10 === 0 ? `## Part ${i / 10 + 1}` : `Paragraph ${i} runs on for a few words so that it takes a line or two of the page.`,
  ).join("\n\n") + "\n\nThe very last line.\n";
const LAST_LINE = BLOCKS * 2;

async function boot(page: Page): Promise<void> {
  await page.addInitScript(installFakeHost, { platform: "linux", pending: PATH, files: { [PATH]: DOC } });
  await page.goto("/app");
  await expect(page.locator(".tq-canvas h2").first()).toHaveText("Part 1", { timeout: 30_000 });
}

const scrollTop = (page: Page) => page.locator(".tq-canvas").evaluate((el) => el.scrollTop);
const findField = (page: Page) => page.getByRole("textbox", { name: "Find in document" });
const menu = (page: Page, id: string) => page.evaluate((i) => window.__fakeHost.deliver("menu", i), id);

/** The last block stands whole inside the view, and the view goes no further. */
const atEnd = (page: Page) =>
  page.locator(".tq-canvas").evaluate((el, line) => {
    const last = el.querySelector(`.tq-block[data-line="${line}"]`);
    if (!last) return false;
    const view = el.getBoundingClientRect();
    const box = last.getBoundingClientRect();
    return box.top >= view.top && box.bottom <= view.bottom && el.scrollTop + el.clientHeight >= el.scrollHeight - 1;
  }, LAST_LINE);

test("the scrolling keys work at once after find closes, by Escape or by its Close button", async ({ page }) => {
  await boot(page);
  const closes: [string, () => Promise<void>][] = [
    ["Escape", () => page.keyboard.press("Escape")],
    ["Close", () => page.getByRole("button", { name: "Close", exact: true }).click()],
  ];
  for (const [way, close] of closes) {
    await menu(page, "find");
    await expect(findField(page)).toBeFocused();
    await page.keyboard.type("paragraph 5");
    await close();
    await expect(findField(page)).toHaveCount(0);
    const from = await scrollTop(page);
    const steps: [string, (before: number, after: number) => boolean][] = [
      ["PageDown", (b, a) => a > b + 200],
      ["Space", (b, a) => a > b + 200],
      ["PageUp", (b, a) => a < b - 200],
      ["ArrowDown", (b, a) => a > b],
      ["Home", (_, a) => a === 0],
    ];
    for (const [key, moved] of steps) {
      const before = await scrollTop(page);
      await page.keyboard.press(key);
      await expect.poll(async () => moved(before, await scrollTop(page)), `${key} after ${way} (from ${from})`).toBe(true);
    }
  }
});

test("Ctrl+End reaches the end of a long document not drawn yet, and Ctrl+Home the top", async ({ page }) => {
  await boot(page);
  // The end of the page is not drawn yet.
  await expect(page.locator(`.tq-canvas .tq-block[data-line="${LAST_LINE}"]`)).toHaveCount(0);
  await menu(page, "find");
  await expect(findField(page)).toBeFocused();
  await page.keyboard.press("Escape");
  await expect(findField(page)).toHaveCount(0);
  await page.keyboard.press("Control+End");
  await expect.poll(() => atEnd(page), { timeout: 20_000 }).toBe(true);
  await expect(page.locator(".tq-canvas")).toContainText("The very last line.");
  // It stays there once the page around it has settled.
  await page.waitForTimeout(500);
  expect(await atEnd(page)).toBe(true);
  await page.keyboard.press("Control+Home");
  await expect.poll(() => scrollTop(page)).toBe(0);
  await expect(page.locator(".tq-canvas h2").first()).toBeInViewport();
});
