import { test, expect, type Locator, type Page } from "@playwright/test";
import { buildCanvasHarness, openCanvasHarness } from "./harness/canvas.mjs";

// A long draft: its first screen shows at once, the rest is parsed and
// checked in short tasks while the page takes clicks and keys, and a block
// edited meanwhile keeps its edit in its place.

test.describe.configure({ timeout: 240_000 });

const harness = <T>(page: Page, fn: string): Promise<T> =>
  page.evaluate(`window.__canvasHarness.${fn}`) as Promise<T>;

/** Opens the block's editor with a click, types `words` at its end and leaves it. */
async function appendToBlock(page: Page, block: Locator, words: string): Promise<void> {
  await block.click();
  await expect(page.locator(".tq-canvas .tq-edit")).toBeVisible();
  await page.keyboard.press("End");
  await page.keyboard.type(words);
  await page.keyboard.press("Escape");
  await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(0);
}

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
  await appendToBlock(page, opening, " Edited");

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

/**
 * A long draft with chat damage in every few blocks (citation markers,
 * tracking tags, chat images, short divider rows), and the same draft as the
 * repair leaves it.
 */
function damagedDraft(blocks: number): { text: string; repaired: string } {
  const text = ["# Damaged draft", "", "Opening words 【1†source】.", ""];
  const repaired = ["# Damaged draft", "", "Opening words.", ""];
  for (let i = 1; i < blocks; i++) {
    if (i % 4 === 0) {
      text.push(`Revenue ${i} rose 12% 【4†source】.`, "");
      repaired.push(`Revenue ${i} rose 12%.`, "");
    } else if (i % 4 === 1) {
      text.push(`See the [report](https://example.org/${i}?utm_source=chatgpt.com).`, "");
      repaired.push(`See the [report](https://example.org/${i}).`, "");
    } else if (i % 4 === 2) {
      text.push("| a | b |", "|---|", `| ${i} | 2 |`, "");
      repaired.push("| a | b |", "| --- | --- |", `| ${i} | 2 |`, "");
    } else {
      text.push(`![chart](sandbox:/mnt/data/${i}.png)`, `## Section ${i}`, "");
      repaired.push(`## Section ${i}`, "");
    }
  }
  text.push("Closing words 【9†source】.");
  repaired.push("Closing words.");
  return { text: text.join("\n"), repaired: repaired.join("\n") };
}

test("a long damaged draft shows repaired text from its first screen on, and an edit meanwhile lands on the whole", async ({ page, baseURL }) => {
  await openCanvasHarness(page, baseURL!);
  await expect(page.locator("main.tq-app")).toHaveAttribute("data-ready", "true", { timeout: 30_000 });
  const { text, repaired } = damagedDraft(40_000);
  expect(text.length).toBeGreaterThan(1_000_000);
  await page.evaluate((t) => window.__canvasHarness!.load(t), text);

  const canvas = page.locator(".tq-canvas article");
  const opening = page.locator('.tq-canvas article .tq-block:not(.tq-edit)[data-line="2"]');
  await expect(opening).toBeVisible({ timeout: 30_000 });
  // The first screen, shown while the rest is still being repaired, is repaired already.
  expect(await harness<boolean>(page, "repairing()")).toBe(true);
  await expect(opening).toHaveText("Opening words.");
  await expect(canvas.locator('a[href="https://example.org/1"]')).toBeVisible();
  const shown = await canvas.innerText();
  expect(shown).toContain("Revenue 4 rose 12%.");
  for (const damage of ["【", "utm_source", "sandbox:", "---"]) expect(shown).not.toContain(damage);
  expect(await canvas.locator("img").count()).toBe(0);

  // An edit of the first screen before the rest is repaired.
  await appendToBlock(page, opening, " Edited");
  const edited = repaired.replace("Opening words.", "Opening words. Edited");
  expect(await harness<string>(page, "source()")).toBe(edited);
  await expect(opening).toHaveText("Opening words. Edited");

  await expect.poll(() => harness<boolean>(page, "settled()"), { timeout: 180_000 }).toBe(true);
  expect(await harness<string>(page, "source()")).toBe(edited);
  expect(await harness<number>(page, "undoDepth()")).toBe(1);
  // The end of the draft, once brought into view, is repaired too.
  const lines = edited.split("\n");
  await harness(page, `focus(${lines.length - 1}, false)`);
  const last = page.locator(`.tq-canvas article .tq-block[data-line="${lines.length - 1}"]`);
  await expect(last).toHaveText("Closing words.", { timeout: 120_000 });
});
