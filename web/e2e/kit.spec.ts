// The interface kit in a real browser: the modal dialog's Escape and
// backdrop, the context menu's placement and keys, the segmented control.
import { test, expect, type Page } from "@playwright/test";
import { openHarness } from "./harness/page";

type Tq = {
  mountDialog(): void;
  mountSegmented(): void;
  mountMenuHost(): void;
  openContextMenu(at: object, label: string, items: object[]): void;
};

async function openMenuAt(page: Page, x: number, y: number) {
  await page.evaluate(
    ([x, y]) => {
      const w = window as unknown as { __tq: Tq; __chosen: string[] };
      w.__chosen = [];
      const pick = (label: string) => () => w.__chosen.push(label);
      w.__tq.openContextMenu({ x, y }, "Block", [
        { type: "label", label: "Edit" },
        { label: "Cut", hint: "Ctrl+X", onSelect: pick("Cut") },
        { label: "Copy", onSelect: pick("Copy") },
        { type: "separator" },
        { label: "Paste", disabled: true, onSelect: pick("Paste") },
        { label: "Delete", destructive: true, onSelect: pick("Delete") },
      ]);
    },
    [x, y],
  );
  await expect(page.getByRole("menu", { name: "Block" })).toBeVisible();
}

test.describe("dialog", () => {
  test("Escape asks the caller to close once; the autofocus element takes the focus", async ({ page }) => {
    await openHarness(page);
    await page.evaluate(() => (window as unknown as { __tq: Tq }).__tq.mountDialog());
    const dialog = page.locator("dialog.tq-dialog");
    await expect(dialog).toHaveAttribute("open", "");
    await expect(page.locator("#auto")).toBeFocused();
    await expect(dialog.getByRole("heading", { level: 2, name: "Rename" })).toBeVisible();
    await page.keyboard.press("Escape");
    await expect(page.locator("#asks")).toHaveText("1");
    await expect(dialog).not.toHaveAttribute("open", "");
  });

  test("a press on the backdrop closes it, a press inside does not", async ({ page }) => {
    await openHarness(page);
    await page.evaluate(() => (window as unknown as { __tq: Tq }).__tq.mountDialog());
    await page.locator("#first").click();
    await expect(page.locator("#asks")).toHaveText("0");
    const box = (await page.locator("dialog.tq-dialog").boundingBox())!;
    await page.mouse.click(box.x + box.width / 2, Math.max(2, box.y - 20));
    await expect(page.locator("#asks")).toHaveText("1");
    await page.locator("#reopen").click();
    await page.getByRole("button", { name: "Close" }).click();
    await expect(page.locator("#asks")).toHaveText("2");
  });
});

test.describe("context menu", () => {
  test.beforeEach(async ({ page }) => {
    await page.setViewportSize({ width: 800, height: 600 });
    await openHarness(page);
    await page.evaluate(() => (window as unknown as { __tq: Tq }).__tq.mountMenuHost());
  });

  test("a menu opened 10 px from the right edge keeps 8 px from it; near the bottom it moves up", async ({ page }) => {
    await openMenuAt(page, 790, 590);
    await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
    const box = (await page.getByRole("menu").boundingBox())!;
    expect(Math.round(box.x + box.width)).toBe(800 - 8);
    expect(Math.round(box.y + box.height)).toBe(600 - 8);
  });

  test("keys move over enabled items with wrap-around, Enter runs, Escape closes", async ({ page }) => {
    await openMenuAt(page, 100, 100);
    const focused = () => page.evaluate(() => document.activeElement?.textContent ?? "");
    expect(await focused()).toContain("Cut");
    await page.keyboard.press("ArrowDown");
    expect(await focused()).toBe("Copy");
    await page.keyboard.press("ArrowDown"); // Paste is disabled
    expect(await focused()).toBe("Delete");
    await page.keyboard.press("ArrowDown"); // wraps
    expect(await focused()).toContain("Cut");
    await page.keyboard.press("ArrowUp");
    expect(await focused()).toBe("Delete");
    await page.keyboard.press("Home");
    expect(await focused()).toContain("Cut");
    await page.keyboard.press("End");
    await page.keyboard.press("Enter");
    await expect(page.getByRole("menu")).toHaveCount(0);
    expect(await page.evaluate(() => (window as unknown as { __chosen: string[] }).__chosen)).toEqual(["Delete"]);

    await openMenuAt(page, 100, 100);
    await page.getByRole("menuitem", { name: "Paste" }).click({ force: true });
    await expect(page.getByRole("menu")).toBeVisible();
    await page.keyboard.press("Escape");
    await expect(page.getByRole("menu")).toHaveCount(0);
  });

  test("a press outside closes it without choosing", async ({ page }) => {
    await openMenuAt(page, 100, 100);
    await page.mouse.click(600, 500);
    await expect(page.getByRole("menu")).toHaveCount(0);
    expect(await page.evaluate(() => (window as unknown as { __chosen: string[] }).__chosen)).toEqual([]);
  });
});

test("segmented control: ArrowLeft on the first option chooses the last", async ({ page }) => {
  await openHarness(page);
  await page.evaluate(() => (window as unknown as { __tq: Tq }).__tq.mountSegmented());
  await page.getByRole("radio", { name: "A" }).focus();
  await page.keyboard.press("ArrowLeft");
  await expect(page.getByRole("radio", { name: "C" })).toHaveAttribute("aria-checked", "true");
  await expect(page.getByRole("radio", { name: "C" })).toBeFocused();
  await page.keyboard.press("ArrowRight");
  await expect(page.getByRole("radio", { name: "A" })).toHaveAttribute("aria-checked", "true");
});
