import { test, expect } from "@playwright/test";

test.describe("static export", () => {
  test("the editor page boots in a browser", async ({ page }) => {
    await page.goto("/app");
    await expect(page.locator("main.tq-app")).toHaveAttribute("data-ready", "true");
  });

  test("unknown addresses get the not-found page with status 404", async ({ page }) => {
    const res = await page.goto("/no-such-page");
    expect(res?.status()).toBe(404);
  });
});
