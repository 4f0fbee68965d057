import { test, expect, type Page } from "@playwright/test";
import { installFakeHost } from "./support/fake-host";

// Keys typed right after a menu command that moves the caret land where the
// command put it, even when they reach the page before it could paint: the
// page is kept busy after the command while the keys queue up behind it.

const PATH = "/home/tester/t.md";

test.describe.configure({ timeout: 90_000 });

async function boot(page: Page, text: string): Promise<void> {
  await page.addInitScript(installFakeHost, { pending: PATH, files: { [PATH]: text } });
  await page.goto("/app");
  await expect(page.locator('.tq-canvas .tq-block[data-kind="table"]')).toBeVisible({ timeout: 30_000 });
  await expect.poll(() => page.evaluate(() => window.__fakeHost.listening("menu"))).toBe(true);
}

/**
 * Delivers a menu command, then keeps the page busy while `keys` are typed:
 * they are sent once the command has run, and wait behind the busy task.
 */
async function commandThenType(page: Page, id: string, keys: string): Promise<void> {
  const delivered = page.waitForEvent("console", (m) => m.text() === "command delivered");
  const busy = page.evaluate((i) => {
    window.__fakeHost.deliver("menu", i);
    console.log("command delivered");
    const until = performance.now() + 600;
    while (performance.now() < until) {
      // the keys arrive meanwhile
    }
  }, id);
  await delivered;
  await page.keyboard.type(keys);
  await busy;
}

async function saved(page: Page): Promise<string> {
  await page.evaluate(() => (window.__fakeHost.state.confirm = true));
  await page.evaluate(() => window.__fakeHost.deliver("menu", "save"));
  await expect.poll(() => page.evaluate(() => window.__fakeHost.calls.some((c) => c[0] === "write_file"))).toBe(true);
  return page.evaluate((p) => window.__fakeHost.files[p], PATH);
}

test("keys typed right after the menu's table commands go to the cell each command made", async ({ page }) => {
  await boot(page, "| Name | Qty |\n|---|---|\n| Apple | 3 |\n");
  await page.locator('.tq-canvas article > .tq-block[data-kind="table"]').getByText("3", { exact: true }).click();
  const grid = page.locator('.tq-edit[data-kind="table"]');
  await expect(grid.locator("[data-active] .cm-content")).toBeFocused();
  await page.keyboard.press("End");
  await page.keyboard.type("Zed");
  for (let i = 0; i < 3; i++) await commandThenType(page, "table-row-below", String(9 - i));
  await commandThenType(page, "table-column-after", "X");
  await page.keyboard.press("Escape");
  await expect(grid).toHaveCount(0);
  expect(await saved(page)).toBe(
    "| Name  | Qty  |     |\n" +
      "| ----- | ---- | --- |\n" +
      "| Apple | 3Zed |     |\n" +
      "|       | 9    |     |\n" +
      "|       | 8    |     |\n" +
      "|       | 7    | X   |\n",
  );
});
