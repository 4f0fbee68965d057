import { test, expect, type Page } from "@playwright/test";
import { buildCanvasHarness, openCanvasHarness } from "./harness/canvas.mjs";

// A long draft: its first screen shows at once, the rest is parsed and
// checked in short tasks while the page takes clicks and keys, and a block
// edited meanwhile keeps its edit in its place.

test.describe.configure({ timeout: 240_000 });

const harness = <T>(page: Page, fn: string): Promise<T> =>
  page.evaluate(`window.__canvasHarness.${fn}`) as Promise<T>;

test.beforeAll(async () => {
  test.setTimeout(180_000);
  await buildCanvasHarness();
});

/** About `blocks` blocks of every common kind; the last line is a paragraph. */
function draft(blocks: number): string {
  const out = ["# Long draft", "", "Opening words.", ""];
  for (let i = 1; i < blocks; i++) {
    if (i % 4 === 0) out.push(`## Section ${i}`, "");
    else if (i % 4 === 1) out.push(`Paragraph ${i} with **bold** and a [link](https://example.com/${i}).`, "");
    else if (i % 4 === 2) out.push(`- item ${i}`, `- [ ] task ${i}`, "");
    else out.push("```js", `const n${i} = ${i};`, "```", "");
  }
  out.push("Closing words.");
  return out.join("\n");
}

test("a block edited while a long draft is still being parsed keeps its edit in place", async ({ page, baseURL }) => {
  await openCanvasHarness(page, baseURL!);
  await expect(page.locator("main.tq-app")).toHaveAttribute("data-ready", "true", { timeout: 30_000 });
  const text = draft(60_000);
  expect(text.length).toBeGreaterThan(1_000_000);
  await page.evaluate((t) => window.__canvasHarness!.load(t), text);

  const opening = page.locator('.tq-canvas article .tq-block:not(.tq-edit)[data-line="2"]');
  await expect(opening).toBeVisible({ timeout: 30_000 });
  expect(await harness<boolean>(page, "settled()")).toBe(false);
  await opening.click();
  await expect(page.locator(".tq-canvas .tq-edit")).toBeVisible();
  await page.keyboard.press("End");
  await page.keyboard.type(" Edited");
  await page.keyboard.press("Escape");
  await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(0);

  const lines = text.split("\n");
  lines[2] = "Opening words. Edited";
  expect(await harness<string>(page, "source()")).toBe(lines.join("\n"));
  // The edited block shows at once, while the rest is still being parsed.
  await expect(opening).toContainText("Opening words. Edited");
  await expect(page.locator('.tq-canvas article .tq-block[data-line="4"]')).toContainText("Paragraph 1");
  await expect.poll(() => harness<boolean>(page, "settled()"), { timeout: 180_000 }).toBe(true);
  await expect(opening).toContainText("Opening words. Edited");
  // The whole draft is there, the last block at its own line once brought into view.
  await harness(page, `focus(${lines.length - 1}, false)`);
  const last = page.locator(`.tq-canvas article .tq-block[data-line="${lines.length - 1}"]`);
  await expect(last).toHaveCount(1, { timeout: 120_000 });
  await expect(last).toHaveAttribute("data-kind", "paragraph");
  expect(await harness<string>(page, "source()")).toBe(lines.join("\n"));
});
