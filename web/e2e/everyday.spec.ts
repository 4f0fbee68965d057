import { test, expect, type Page } from "@playwright/test";
import { installFakeHost, type FakeHostOptions } from "./support/fake-host";

// Small things a person meets in the first minutes: the Settings page leaves
// with Escape, a document comes back where it was left, a join that empties a
// paragraph after a rule leaves the window clean once saved, and preferences
// hold when storage refuses them.

async function openApp(page: Page, hash = ""): Promise<void> {
  await page.goto("/app" + hash);
  await expect(page.locator("main#main .tq-dash-title")).toBeVisible({ timeout: 20_000 });
}

async function bootDesktop(page: Page, options: FakeHostOptions): Promise<void> {
  await page.addInitScript(installFakeHost, options);
  await page.goto("/app");
}

const reports = async (page: Page) =>
  (await page.evaluate(() => window.__fakeHost.calls))
    .filter((c) => c[0] === "set_window_state")
    .map((c) => c[1] as { path: string | null; dirty: boolean; blank: boolean });

async function openFileInBrowser(page: Page, name: string, text: string): Promise<void> {
  await page.evaluate(
    async ({ name, text }) => {
      const root = await navigator.storage.getDirectory();
      const handle = await root.getFileHandle(name, { create: true });
      const w = await handle.createWritable();
      await w.write(text);
      await w.close();
      (window as unknown as Record<string, unknown>).showOpenFilePicker = async () => [handle];
    },
    { name, text },
  );
  await page.locator("main#main").getByRole("button", { name: "Open file" }).click();
}

test.describe("everyday", () => {
  test("Escape leaves the Settings page for the page shown before it", async ({ page }) => {
    await openApp(page);
    const heading = page.locator("main#main").getByRole("heading", { level: 1 });
    await page.locator("aside.tq-dash-side").getByRole("button", { name: "Documents" }).click();
    await expect(heading).toHaveText("Documents");
    await page.locator("aside.tq-dash-side").getByRole("button", { name: "Settings" }).click();
    await expect(heading).toHaveText("Settings");
    await page.keyboard.press("Escape");
    await expect(heading).toHaveText("Documents");
    // Opened straight from the address: Escape goes to the overview.
    await page.goto("about:blank");
    await openApp(page, "#settings");
    await expect(heading).toHaveText("Settings");
    await page.keyboard.press("Escape");
    await expect(heading).toHaveText("Overview");
  });

  test("going to the library and back opens the document where it was left", async ({ page }) => {
    await openApp(page);
    const text = "# Long read\n\n" + Array.from({ length: 160 }, (_, i) => `Paragraph ${i} of the long read, with a few more words to wrap.`).join("\n\n") + "\n";
    await openFileInBrowser(page, "long.md", text);
    await expect(page.locator(".tq-canvas h1")).toHaveText("Long read");
    const canvas = page.locator(".tq-canvas");
    const target = page.locator('.tq-canvas .tq-block[data-line="202"]'); // paragraph 100
    await target.evaluate((el) => el.scrollIntoView({ block: "start" }));
    await canvas.evaluate((el) => el.scrollBy(0, -30));
    const before = await target.evaluate((el) => el.getBoundingClientRect().top - el.closest(".tq-canvas")!.getBoundingClientRect().top);

    await canvas.click({ button: "right", position: { x: 5, y: 5 } });
    await page.getByRole("menuitem", { name: "Library" }).click();
    await expect(page.locator("main#main .tq-dash-title")).toBeVisible();
    await page.locator("main#main .tq-entry-row", { hasText: "long.md" }).first().click();
    await expect(page.locator(".tq-canvas h1")).toHaveCount(1);
    await expect
      .poll(() => target.evaluate((el) => el.getBoundingClientRect().top - el.closest(".tq-canvas")!.getBoundingClientRect().top))
      .toBeCloseTo(before, -1);
  });

  test("a Backspace join that empties a paragraph after a rule leaves the window clean once saved", async ({ page }) => {
    const path = "/home/tester/rule.md";
    await bootDesktop(page, { pending: path, files: { [path]: "# Rule\n\n---\n\nGone soon\n" } });
    const para = page.locator('.tq-canvas article > .tq-block[data-line="4"]');
    await expect(para).toBeVisible({ timeout: 20_000 });
    await para.click();
    await expect(page.locator(".tq-canvas .tq-edit")).toBeVisible();
    await page.keyboard.press("End");
    for (let i = 0; i < "Gone soon".length; i++) await page.keyboard.press("Backspace");
    await page.keyboard.press("Backspace"); // joins the empty paragraph with the rule: both go
    await expect(page.locator(".tq-canvas hr")).toHaveCount(0);
    await expect.poll(async () => (await reports(page)).at(-1)?.dirty).toBe(true);
    await page.evaluate(() => window.__fakeHost.deliver("menu", "save"));
    await expect.poll(() => page.evaluate((p) => window.__fakeHost.files[p], path)).toBe("# Rule\n\n");
    await expect.poll(async () => (await reports(page)).at(-1)?.dirty).toBe(false);
  });

  test("preferences hold when storage refuses them, and the page says so once", async ({ page }) => {
    await openApp(page);
    await openFileInBrowser(page, "prefs.md", "# Prefs\n\nText.\n");
    await expect(page.locator(".tq-canvas h1")).toHaveText("Prefs");
    await page.evaluate(() => {
      const real = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key: string, value: string) {
        if (key === "reading") throw new DOMException("full", "QuotaExceededError");
        real.call(this, key, value);
      };
    });
    const app = page.locator(".tq-app").first();
    await page.keyboard.press("F8");
    await expect(app).toHaveAttribute("data-focus", "");
    await page.keyboard.press("F9");
    await expect(app).toHaveAttribute("data-typewriter", "");
    await expect(app).toHaveAttribute("data-focus", "");
    await expect(page.locator(".tq-toast", { hasText: "preferences could not be stored" })).toHaveCount(1);
  });
});
