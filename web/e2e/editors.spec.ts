import { test, expect, type Page } from "@playwright/test";
import { installFakeHost } from "./support/fake-host";

// The code, details, image and link-card editors, the source view and undo
// between the editors and the document, in the running app (desktop branch,
// with a recording stand-in for the host). Every write-back is read from
// the saved file, byte for byte.

const PATH = "/home/tester/doc.md";

async function boot(page: Page, text: string): Promise<void> {
  await page.addInitScript(installFakeHost, { pending: PATH, files: { [PATH]: text } });
  await page.goto("/app");
  await expect(page.locator(".tq-canvas article > .tq-block").first()).toBeVisible({ timeout: 30_000 });
}

const menu = (page: Page, id: string) => page.evaluate((i) => window.__fakeHost.deliver("menu", i), id);

/** The document as saved: the menu's Save writes the current source to the stand-in's file. */
async function saved(page: Page): Promise<string> {
  const before = await page.evaluate(() => window.__fakeHost.calls.filter((c) => c[0] === "write_file").length);
  // Saving again over our own earlier save: allow the overwrite question.
  await page.evaluate(() => (window.__fakeHost.state.confirm = true));
  await menu(page, "save");
  await expect.poll(() => page.evaluate(() => window.__fakeHost.calls.filter((c) => c[0] === "write_file").length)).toBe(before + 1);
  return page.evaluate((p) => window.__fakeHost.files[p], PATH);
}

const block = (page: Page, line: number) => page.locator(`.tq-canvas article > .tq-block:not(.tq-edit)[data-line="${line}"]`);
const editor = (page: Page) => page.locator(".tq-canvas .tq-edit").first();

test.describe.configure({ timeout: 90_000 });

test.describe("code editor", () => {
  const DOC = "# Code\n\n```js\nconst a = 1;\n```\n\nText.\n\n    ---\n    still code\n\nEnd.\n";

  test("opening and leaving writes nothing; Tab indents in place; a fence line lengthens the fence", async ({ page }) => {
    await boot(page, DOC);
    await block(page, 2).click();
    await expect(editor(page)).toHaveAttribute("data-kind", "code");
    await expect(page.locator(".tq-edit .tq-lang")).toHaveValue("js");
    // The whole code shows: nothing of it is cut off.
    await expect(page.locator(".tq-edit .cm-line")).toHaveText(["const a = 1;"]);
    await page.keyboard.press("Escape");
    await expect(page.locator(".tq-edit")).toHaveCount(0);
    expect(await saved(page)).toBe(DOC);

    await block(page, 2).click();
    await page.keyboard.press("Control+End");
    await page.keyboard.press("Enter");
    await page.keyboard.press("Tab");
    await page.keyboard.type("x");
    // The focus stayed in the code and the key after Tab arrived.
    await expect(page.locator(".tq-edit .cm-content")).toBeFocused();
    await page.keyboard.press("Enter");
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.type("````");
    await page.keyboard.press("Escape");
    expect(await saved(page)).toBe(DOC.replace("```js\nconst a = 1;\n```", "`````js\nconst a = 1;\n  x\n````\n`````"));
  });

  test("the language field rewrites the opening fence and recolours at once", async ({ page }) => {
    await boot(page, DOC);
    await block(page, 2).click();
    await expect(page.locator(".tq-edit .hljs-keyword").first()).toHaveText("const");
    const lang = page.locator(".tq-edit .tq-lang");
    await lang.fill("json");
    await expect(page.locator(".tq-edit .hljs-keyword")).toHaveCount(0);
    await lang.press("Enter");
    await expect(page.locator(".tq-edit .cm-content")).toBeFocused();
    await page.keyboard.press("Escape");
    expect(await saved(page)).toBe(DOC.replace("```js", "```json"));
  });

  test("indented code that starts like a rule stays indented code", async ({ page }) => {
    await boot(page, DOC);
    await block(page, 8).click();
    await expect(editor(page)).toHaveAttribute("data-kind", "code");
    await expect(page.locator(".tq-edit .tq-lang")).toHaveCount(0);
    await page.keyboard.press("Control+End");
    await page.keyboard.type("!");
    await page.keyboard.press("Escape");
    expect(await saved(page)).toBe(DOC.replace("still code", "still code!"));
  });
});

test.describe("details, image and link-card editors", () => {
  const DOC = [
    "<details>",
    "<summary>More</summary>",
    "",
    "- one",
    "- two",
    "",
    "</details>",
    "",
    '![A cat](missing-cat.png "Tabby")',
    "",
    "https://example.com/page",
    "",
    "End.",
    "",
  ].join("\n");

  test("a details element with a list shows the list inside; the summary and body are edited apart", async ({ page }) => {
    await boot(page, DOC);
    await expect(block(page, 0).locator("details > ul > li")).toHaveCount(2);
    // The summary opens and closes the box, as when reading.
    await block(page, 0).locator("summary").click();
    await expect(page.locator(".tq-edit")).toHaveCount(0);
    await block(page, 0).locator("li").first().click();
    await expect(editor(page)).toHaveAttribute("data-kind", "html");
    await expect(page.locator(".tq-details .tq-summary .cm-content")).toHaveText("More");
    await page.locator(".tq-summary .cm-content").click();
    await page.keyboard.press("End");
    await page.keyboard.type(" info");
    await page.keyboard.press("Enter");
    // Enter moved to the start of the body, and the summary stayed one line.
    await expect(page.locator(".tq-details-body .cm-content")).toBeFocused();
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("End");
    await page.keyboard.type("!");
    await page.keyboard.press("Escape");
    expect(await saved(page)).toBe(DOC.replace("More", "More info").replace("- one", "- one!"));
  });

  test("a missing image says so; the image editor quotes spaced addresses and keeps the title", async ({ page }) => {
    await boot(page, DOC);
    await expect(block(page, 8).locator(".md-blocked")).toContainText("Image not found");
    await block(page, 8).click();
    const address = page.getByRole("textbox", { name: "Image address" });
    await expect(address).toBeFocused();
    await expect(page.locator(".tq-edit .md-blocked")).toContainText("Image not found");
    await address.fill("my cat (1).png");
    const description = page.getByRole("textbox", { name: "Description" });
    await description.click();
    await page.keyboard.press("End");
    await page.keyboard.type(" [big]");
    await expect(description).toHaveValue("A cat big");
    await page.getByRole("button", { name: "Done" }).click();
    expect(await saved(page)).toBe(DOC.replace('![A cat](missing-cat.png "Tabby")', '![A cat big](<my cat (1).png> "Tabby")'));
    // Written that way, it opens in the image editor again.
    await block(page, 8).click();
    await expect(page.getByRole("textbox", { name: "Image address" })).toHaveValue("my cat (1).png");
  });

  test("a link card: changed and changed back writes nothing; emptied removes the paragraph", async ({ page }) => {
    await boot(page, DOC);
    await block(page, 10).getByRole("button", { name: "Edit link" }).click();
    const field = page.getByRole("textbox", { name: "Link address" });
    await expect(field).toHaveValue("https://example.com/page");
    await field.fill("https://example.com/other");
    await field.fill("https://example.com/page");
    await field.press("Enter");
    expect(await saved(page)).toBe(DOC);
    await block(page, 10).getByRole("button", { name: "Edit link" }).click();
    await page.getByRole("textbox", { name: "Link address" }).fill("");
    await page.getByRole("button", { name: "Done" }).click();
    expect(await saved(page)).toBe(DOC.replace("https://example.com/page\n\n", ""));
  });
});

test.describe("source view and undo", () => {
  const DOC = "# Title\n\nFirst paragraph.\n\nSecond paragraph.\n";

  test("Ctrl+/ switches views; source edits reach the canvas; menu undo crosses the two", async ({ page }) => {
    await boot(page, DOC);
    await page.keyboard.press("Control+/");
    const source = page.locator(".tq-source .cm-content");
    await expect(source).toBeFocused();
    await expect(page.locator(".tq-source .cm-lineNumbers .cm-gutterElement").filter({ hasText: /^5$/ })).toHaveCount(1);
    // Ctrl+/ in the source view switches back; it never selects the text.
    await page.keyboard.press("Control+End");
    await page.keyboard.press("Enter");
    await page.keyboard.type("Typed in source.");
    await page.keyboard.press("Control+/");
    await expect(page.locator(".tq-source")).toHaveCount(0);
    await expect(block(page, 6)).toHaveText("Typed in source.");

    // A block edit, then store undo from the menu: first the block, then the source typing.
    await block(page, 2).click();
    await page.keyboard.press("End");
    await page.keyboard.type(" more");
    await page.keyboard.press("Escape");
    await menu(page, "undo");
    await expect(block(page, 2)).toHaveText("First paragraph.");
    await menu(page, "undo");
    await expect(block(page, 6)).toHaveCount(0);
    expect(await saved(page)).toBe(DOC);
  });

  test("undo while an editor is open: its own typing first, then it is committed and the document steps back", async ({ page }) => {
    await boot(page, DOC);
    await block(page, 4).click();
    await page.keyboard.press("End");
    await page.keyboard.type(" A");
    await page.keyboard.press("Escape");
    await block(page, 2).click();
    await page.keyboard.press("End");
    await page.keyboard.type(" B");
    await menu(page, "undo");
    await expect(page.locator(".tq-edit .cm-content")).toHaveText("First paragraph.");
    // Nothing left in the editor: the menu's undo closes it and undoes the last document step.
    await menu(page, "undo");
    await expect(page.locator(".tq-edit")).toHaveCount(0);
    await expect(block(page, 4)).toHaveText("Second paragraph.");
    expect(await saved(page)).toBe(DOC);
  });
});
