import { test, expect, type Page } from "@playwright/test";
import { installFakeHost } from "./support/fake-host";
import { holdChunks } from "./support/hold-chunks";

// Keys typed right after a click that opens a block, while the editors' code
// is still on its way (held back here until the keys are typed), land where
// the click put the caret: in a paragraph and in a table cell. Keys that move
// the caret or delete act in their turn among the typed text.

const PATH = "/home/tester/t.md";
const DOC = "# Title\n\nSome words here 39 and more.\n\n| Name | Qty |\n|---|---|\n| Apple | 39 |\n";

test.describe.configure({ timeout: 90_000 });

/** Opens the document with the editors' code held back until the answer is called. */
async function bootWithoutEditors(page: Page): Promise<() => void> {
  // The chunk of the table grid (one of the block editors) carries this message.
  const { release } = await holdChunks(page, "Table source aligned");
  await page.addInitScript(installFakeHost, { pending: PATH, files: { [PATH]: DOC } });
  await page.goto("/app");
  await expect(page.locator('.tq-canvas .tq-block[data-kind="table"]')).toBeVisible({ timeout: 30_000 });
  await expect.poll(() => page.evaluate(() => window.__fakeHost.listening("menu"))).toBe(true);
  return release;
}

/** The viewport point just left of the end of `word` inside the first element matching `selector`. */
async function pointAfter(page: Page, selector: string, word: string): Promise<[number, number]> {
  const point = await page.evaluate(
    ([sel, w]) => {
      const scope = document.querySelector(sel);
      if (!scope) return null;
      const walker = document.createTreeWalker(scope, NodeFilter.SHOW_TEXT);
      for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        const at = (n.textContent ?? "").indexOf(w);
        if (at < 0) continue;
        const range = document.createRange();
        range.setStart(n, at + w.length - 1);
        range.setEnd(n, at + w.length);
        const r = range.getClientRects()[0];
        return [r.right - 1, r.top + r.height / 2] as [number, number];
      }
      return null;
    },
    [selector, word] as const,
  );
  if (!point) throw new Error(`no ${word} in ${selector}`);
  return point;
}

// Each step: text typed, or a named key pressed.
type Step = { type: string } | { press: string };

// `shows`: what the open editor holds then; `line`: the saved line.
const CASES: { block: string; keys: Step[]; shows: string; line: string }[] = [
  { block: "paragraph", keys: [{ type: "Zed" }], shows: "39Zed", line: "Some words here 39Zed and more." },
  { block: "table", keys: [{ type: "Zed" }], shows: "39Zed", line: "| Apple | 39Zed |" },
  { block: "paragraph", keys: [{ press: "End" }, { type: " Zed" }], shows: "more. Zed", line: "Some words here 39 and more. Zed" },
  {
    block: "paragraph",
    keys: [{ type: "Z" }, { press: "Backspace" }, { press: "Backspace" }, { type: "ed" }, { press: "Home" }, { type: "Go " }],
    shows: "Go Some words here 3ed",
    line: "Go Some words here 3ed and more.",
  },
];
const stepName = (step: Step) => ("press" in step ? step.press : step.type.trim());

for (const { block, keys, shows, line } of CASES) {
  test(`typing ${keys.map(stepName).join(" ")} right after a click into a ${block} while the editors load`, async ({ page }) => {
    const release = await bootWithoutEditors(page);
    const [x, y] = await pointAfter(page, `.tq-canvas article > .tq-block[data-kind="${block}"]:not(.tq-edit)`, "39");
    await page.mouse.click(x, y);
    for (const step of keys) {
      if ("press" in step) await page.keyboard.press(step.press);
      else await page.keyboard.type(step.type);
    }
    release();
    await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(1);
    await expect(page.locator(".tq-canvas .tq-edit")).toContainText(shows);
    await page.keyboard.press("Escape");
    await page.evaluate(() => window.__fakeHost.deliver("menu", "save"));
    await expect.poll(() => page.evaluate(() => window.__fakeHost.calls.some((c) => c[0] === "write_file"))).toBe(true);
    const saved = await page.evaluate((p) => window.__fakeHost.files[p], PATH);
    expect(saved.split("\n")).toContain(line);
  });
}
