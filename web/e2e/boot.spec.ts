import { test, expect } from "@playwright/test";

test.describe("static export", () => {
  test("the editor page renders the empty app root, then the library on the client", async ({ page }) => {
    const res = await page.request.get("/app");
    expect(await res.text()).toContain('<div class="tq-app"></div>');
    await page.goto("/app");
    await expect(page.locator("[data-app-shell] main#main")).toBeVisible({ timeout: 20_000 });
  });

  test("unknown addresses get the not-found page with status 404", async ({ page }) => {
    const res = await page.goto("/no-such-page");
    expect(res?.status()).toBe(404);
  });
});
