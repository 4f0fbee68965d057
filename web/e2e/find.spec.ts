import { test, expect, type Page } from "@playwright/test";
import { installFakeHost } from "./support/fake-host";
import { holdChunks } from "./support/hold-chunks";
import { buildCanvasHarness, openCanvasHarness } from "./harness/canvas.mjs";

// The find dock as a reader uses it: its fields take the clicks and keys
// meant for them, Replace and All change exactly the matches counted with the
// replacement field's text (one undo step), marks of an earlier query go at
// once, Ctrl+H opens the replace row, matches inside a closed disclosure
// count, and a query on a long draft keeps the page answering.

test.describe.configure({ timeout: 120_000 });

const PATH = "/home/tester/plugins.md";
const DOC = [
  "# Plugins",
  "",
  "A plugin loads first. Another Plugin here, see [the docs](https://docs.example/plugin).",
  "",
  "```js",
  "plugin();",
  "```",
  "",
  "End plugin.",
  "",
].join("\n");
const FORMATTED = [
  "See [the docs](https://docs.example/docs).",
  "",
  "A **bold** word.",
  "",
  "`npm` now.",
  "",
  "a \\* b",
  "",
  "AT&amp;T",
  "",
].join("\n");
const DETAILS = [
  "Before the plugin.",
  "",
  "<details>",
  "<summary>More</summary>",
  "",
  "A hidden plugin inside.",
  "",
  "</details>",
  "",
].join("\n");

async function boot(page: Page, text: string): Promise<void> {
  await page.addInitScript(installFakeHost, { pending: PATH, files: { [PATH]: text } });
  await page.goto("/app");
  await expect(page.locator(".tq-canvas article > .tq-block").first()).toBeVisible({ timeout: 30_000 });
}

const menu = (page: Page, id: string) => page.evaluate((i) => window.__fakeHost.deliver("menu", i), id);

async function saved(page: Page): Promise<string> {
  const before = await page.evaluate(() => window.__fakeHost.calls.filter((c) => c[0] === "write_file").length);
  await page.evaluate(() => (window.__fakeHost.state.confirm = true));
  await menu(page, "save");
  await expect.poll(() => page.evaluate(() => window.__fakeHost.calls.filter((c) => c[0] === "write_file").length)).toBe(before + 1);
  return page.evaluate((p) => window.__fakeHost.files[p], PATH);
}

/** The text of every marked match, and of the current one. */
const marks = (page: Page) =>
  page.evaluate(() => {
    const reg = (CSS as unknown as { highlights: Map<string, Set<Range>> }).highlights;
    const text = (name: string) => [...(reg.get(name) ?? [])].map((r) => r.toString());
    return { all: text("tq-find"), current: text("tq-find-current") };
  });

const findField = (page: Page) => page.getByRole("textbox", { name: "Find in document" });
const replaceField = (page: Page) => page.getByRole("textbox", { name: "Replace with" });
const count = (page: Page) => page.locator(".tq-find-count");

test.describe("find dock", () => {
  test("fields keep their clicks and keys; Replace and All change the counted matches with the field's text, one undo step each", async ({ page }) => {
    await boot(page, DOC);
    await menu(page, "replace");
    await expect(findField(page)).toBeFocused();

    await page.keyboard.type("plugin");
    // The heading, two in the paragraph (not the address), the code, the end.
    await expect(count(page)).toHaveText("1 of 5");
    await expect.poll(async () => (await marks(page)).current).toEqual(["Plugin"]);

    // A click into the replacement field puts the caret there, not into the document.
    await replaceField(page).click();
    await expect(replaceField(page)).toBeFocused();
    await page.keyboard.type("addon");
    await expect(replaceField(page)).toHaveValue("addon");
    await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(0);

    await page.getByRole("button", { name: "Replace", exact: true }).nth(1).click();
    await expect(count(page)).toHaveText("1 of 4");
    await page.getByRole("button", { name: "All" }).click();
    await expect(count(page)).toHaveText("No matches");
    const all = DOC.replace("# Plugins", "# addons")
      .replace("A plugin", "A addon")
      .replace("Another Plugin", "Another addon")
      .replace("plugin();", "addon();")
      .replace("End plugin", "End addon");
    expect(all).toContain("https://docs.example/plugin");
    expect(await saved(page)).toBe(all);

    // All was one step; undo brings back every match it changed at once.
    await page.keyboard.press("Escape");
    await menu(page, "undo");
    expect(await saved(page)).toBe(DOC.replace("# Plugins", "# addons"));

    // With a block open, a click into the find field still takes the focus and the keys.
    await expect(async () => {
      await page.locator('.tq-canvas .tq-block:not(.tq-edit)[data-line="8"]').click();
      await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(1, { timeout: 2000 });
    }).toPass();
    await menu(page, "find");
    await page.locator(".tq-canvas .tq-block").first().click();
    await findField(page).click();
    await expect(findField(page)).toBeFocused();
    await page.keyboard.type("end");
    await expect(findField(page)).toHaveValue("pluginend");
  });

  test("a document shows without the find bar's code; find asked for before it arrives opens once it does", async ({ page }) => {
    // The script holding the find bar waits until released.
    const { held, release } = await holdChunks(page, "tq-find-dock");
    await boot(page, DOC);
    await expect(page.locator(".tq-canvas h1")).toHaveText("Plugins");
    // Asked for once the document is painted, not before.
    await expect.poll(() => held.length).toBeGreaterThan(0);
    await menu(page, "find");
    await expect(findField(page)).toHaveCount(0);
    release();
    await expect(findField(page)).toBeFocused();
    await page.keyboard.type("plugin");
    await expect(count(page)).toHaveText("1 of 5");
  });

  test("a match inside a closed disclosure is counted, shown and replaced", async ({ page }) => {
    await boot(page, DETAILS);
    await menu(page, "replace");
    await findField(page).fill("plugin");
    await expect(count(page)).toHaveText("1 of 2");
    await findField(page).press("Enter");
    await expect(count(page)).toHaveText("2 of 2");
    await expect(page.locator(".tq-canvas details")).toHaveAttribute("open", "");
    await expect.poll(async () => (await marks(page)).current).toEqual(["plugin"]);
    await replaceField(page).fill("addon");
    await page.getByRole("button", { name: "All" }).click();
    await expect(count(page)).toHaveText("No matches");
    expect(await saved(page)).toBe(DETAILS.replaceAll("plugin", "addon"));
  });

  test("phrases across formatting count as the page shows them; a match the Markdown does not hold says it cannot be replaced", async ({ page }) => {
    await boot(page, FORMATTED);
    await menu(page, "replace");
    await replaceField(page).fill("X");
    const note = page.locator(".tq-find-note");
    for (const [query, shown] of [
      ["see the docs", "See the docs"],
      ["bold word", "bold word"],
      ["npm now", "npm now"],
      ["a * b", "a * b"],
      ["at&t", "AT&T"],
    ]) {
      await findField(page).fill(query);
      await expect(count(page), query).toHaveText("1 of 1");
      await expect.poll(async () => (await marks(page)).current, query).toEqual([shown]);
      await page.getByRole("button", { name: "Replace", exact: true }).nth(1).click();
      await expect(note, query).toHaveText("This match cannot be replaced: its block's Markdown does not hold the text as found.");
      await page.getByRole("button", { name: "All" }).click();
      await expect(note, query).toHaveText("No match can be replaced: the Markdown does not hold the text as found.");
      await expect(count(page), query).toHaveText("1 of 1");
    }
    expect(await saved(page)).toBe(FORMATTED);

    // Inside one piece of the source: Replace takes the block's own occurrence, never the address.
    await findField(page).fill("docs");
    await expect(count(page)).toHaveText("1 of 1");
    await expect(note).toHaveCount(0);
    await page.getByRole("button", { name: "Replace", exact: true }).nth(1).click();
    await expect(count(page)).toHaveText("No matches");
    await findField(page).fill("bold");
    await expect(count(page)).toHaveText("1 of 1");
    await page.getByRole("button", { name: "All" }).click();
    await expect(count(page)).toHaveText("No matches");
    expect(await saved(page)).toBe(FORMATTED.replace("the docs]", "the X]").replace("**bold**", "**X**"));
  });

  test("Ctrl+H opens find with the replace row in the browser", async ({ page }) => {
    await page.goto("/app");
    await page.getByRole("button", { name: "Open the sample report" }).click();
    await expect(page.locator(".tq-canvas .tq-block").first()).toBeVisible({ timeout: 30_000 });
    await page.keyboard.press("Control+h");
    await expect(findField(page)).toBeFocused();
    await expect(replaceField(page)).toBeVisible();
    await page.keyboard.type("the");
    await expect(findField(page)).toHaveValue("the");
  });
});

test.describe("find on a long draft", () => {
  test.beforeAll(async () => {
    test.setTimeout(180_000);
    await buildCanvasHarness();
  });

  test("a query on a 2 MB draft counts every match, keeps the page answering and draws only the match's part", async ({ page, baseURL }) => {
    await openCanvasHarness(page, baseURL!);
    await page.waitForFunction(() => window.__canvasHarness !== undefined);
    const para = (i: number) => `Paragraph ${i} tells the tale of the plugin that went to the station, then came back.`;
    const paragraphs = Math.ceil(2_000_000 / (para(0).length + 2));
    const text = Array.from({ length: paragraphs }, (_, i) => para(i)).join("\n\n") + "\n";
    await page.evaluate((t) => window.__canvasHarness!.load(t), text);
    await expect(page.locator(".tq-canvas [data-pending]")).toHaveCount(0, { timeout: 60_000 });
    const drawnBlocks = () => page.locator(".tq-canvas .tq-block").count();
    const before = await drawnBlocks();

    await page.evaluate(() => window.__canvasHarness!.menu("find"));
    await findField(page).press("t");
    // The page takes the next key while the first query is still being counted or marked.
    await findField(page).press("a");
    await expect(findField(page)).toHaveValue("ta");
    const want = text.toLowerCase().split("ta").length - 1;
    expect(want).toBeGreaterThan(paragraphs);
    await expect(count(page)).toHaveText(`1 of ${want}`, { timeout: 60_000 });
    await expect.poll(async () => (await marks(page)).all.length).toBeGreaterThan(0);

    // The marks of the query as it read go with the next key, before the new count is in.
    await findField(page).press("l");
    for (const text of (await marks(page)).all) expect(text.toLowerCase()).toBe("tal");

    // Only the matches near the view are marked; the page still holds about what it did.
    expect((await marks(page)).all.length).toBeLessThanOrEqual(400);
    expect(await drawnBlocks()).toBeLessThan(before * 3);

    // A match at the far end: its part of the page is drawn and brought into view.
    await findField(page).fill(`paragraph ${paragraphs - 2} `);
    await expect(count(page)).toHaveText("1 of 1", { timeout: 60_000 });
    const target = page.locator(`.tq-canvas .tq-block[data-line="${(paragraphs - 2) * 2}"]`);
    await expect(target).toBeInViewport({ timeout: 30_000 });
    await expect.poll(async () => (await marks(page)).current).toEqual([`Paragraph ${paragraphs - 2} `]);
    expect(await drawnBlocks()).toBeLessThan(before * 3);
  });
});
