import { test, expect, type Page } from "@playwright/test";
import { installFakeHost } from "./support/fake-host";
import { sourceMatches } from "../editor/find-source";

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
    await expect(block(page, 8).locator(".md-blocked")).toContainText("Image could not be loaded");
    await block(page, 8).click();
    const address = page.getByRole("textbox", { name: "Image address" });
    await expect(address).toBeFocused();
    await expect(page.locator(".tq-edit .md-blocked")).toContainText("Image could not be loaded");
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

test.describe("find and replace", () => {
  const DOC = [
    "# Cats",
    "",
    "A **cat** sat.[^n] The [cat page](https://cat.example/cat) is $cat^2$ wide.",
    "",
    '![a cat](cat.png "cat")',
    "",
    "$$",
    "cat + 1",
    "$$",
    "",
    "```cat",
    "cat code",
    "```",
    "",
    "[^n]: A note on the cat.",
    "",
  ].join("\n");

  test("counts what the page shows; Replace and All change exactly those matches", async ({ page }) => {
    await boot(page, DOC);
    await menu(page, "find");
    const field = page.getByRole("textbox", { name: "Find in document" });
    await expect(field).toBeFocused();
    await field.fill("cat");
    // Shown: "Cats", "cat" (bold), "cat page", "cat code", the note's "cat". Not the
    // formula sources, the image's description or title, the address or the fence language.
    const count = page.locator(".tq-find-count");
    await expect(count).toHaveText("1 of 5");
    expect(sourceMatches(DOC, "cat")).toHaveLength(5);
    await field.press("Enter");
    await field.press("Enter");
    await expect(count).toHaveText("3 of 5");
    await field.press("Shift+Enter");
    await expect(count).toHaveText("2 of 5");

    await page.getByRole("button", { name: "Replace", exact: true }).first().click();
    await page.getByRole("textbox", { name: "Replace with" }).fill("dog");
    await page.getByRole("textbox", { name: "Replace with" }).press("Enter");
    await expect(count).toHaveText("2 of 4");
    await page.getByRole("button", { name: "All" }).click();
    await field.fill("zebra");
    await expect(count).toHaveText("No matches");
    await expect(page.getByRole("button", { name: "Next match" })).toBeDisabled();
    await page.keyboard.press("Escape");
    await expect(page.locator(".tq-find")).toHaveCount(0);
    const want = DOC.replace("# Cats", "# dogs")
      .replace("**cat**", "**dog**")
      .replace("[cat page]", "[dog page]")
      .replace("cat code", "dog code")
      .replace("on the cat.", "on the dog.");
    expect(await saved(page)).toBe(want);
  });

  test("the menu's Find in the source view opens the editor's own search", async ({ page }) => {
    await boot(page, DOC);
    await menu(page, "toggle-source");
    await menu(page, "find");
    await expect(page.locator(".tq-source .cm-search input[name=search]")).toBeFocused();
  });
});

test.describe("figure editor", () => {
  const DOC = ["# Fig", "", "```mermaid", "flowchart", "  A[Start] --> B", "```", "", "$$", "x^2", "$$", "", "After.", ""].join("\n");
  const drawn = (page: Page) => block(page, 2).locator(".md-mermaid[data-rendered] svg");

  test("flowchart tools: direction, a new step named in place, and a direction change while a label is open", async ({ page }) => {
    await boot(page, DOC);
    await expect(drawn(page)).toBeVisible({ timeout: 30_000 });
    // A press on the drawing's margin opens the editor without a label field.
    await block(page, 2).click({ position: { x: 2, y: 2 } });
    const fig = page.locator(".tq-figure");
    await expect(fig).toHaveAttribute("data-kind", "diagram");
    const tools = page.getByRole("toolbar", { name: "Diagram" });
    await expect(tools.getByRole("button", { name: "Top to bottom" })).toHaveAttribute("aria-pressed", "true");
    await tools.getByRole("button", { name: "Left to right" }).click();
    await expect(tools.getByRole("button", { name: "Left to right" })).toHaveAttribute("aria-pressed", "true");
    await tools.getByRole("button", { name: "Step" }).click();
    const field = page.getByRole("textbox", { name: "Label" });
    await expect(field).toBeFocused();
    await expect(field).toHaveValue("New step");
    await page.keyboard.type("Finish (now)");
    await page.keyboard.press("Enter");
    await expect(fig.locator(".tq-view svg text").filter({ hasText: "Finish (now)" })).toHaveCount(1, { timeout: 15_000 });
    await expect(tools.getByText("Not valid yet")).toHaveCount(0);

    // The field on "Start", then the direction changes, then typing goes on.
    await fig.locator(".tq-view svg text").filter({ hasText: "Start" }).click();
    await expect(field).toHaveValue("Start");
    await tools.getByRole("button", { name: "Top to bottom" }).click();
    await field.fill("Begin");
    await page.keyboard.press("Enter");
    await fig.focus();
    await page.keyboard.press("Escape");
    await expect(page.locator(".tq-figure")).toHaveCount(0);
    expect(await saved(page)).toBe(
      DOC.replace("flowchart\n  A[Start] --> B", 'flowchart TD\n  A[Begin] --> B\n  B --> C["Finish (now)"]'),
    );
    await expect(drawn(page).locator("text").filter({ hasText: "Begin" })).toHaveCount(1, { timeout: 15_000 });
  });

  test("a click on a label opens its field; Escape in it restores the source; Delete diagram removes the block", async ({ page }) => {
    await boot(page, DOC);
    await expect(drawn(page)).toBeVisible({ timeout: 30_000 });
    await drawn(page).locator("text").filter({ hasText: "Start" }).click();
    const field = page.getByRole("textbox", { name: "Label" });
    await expect(field).toHaveValue("Start");
    await page.keyboard.type("Other");
    await page.keyboard.press("Escape");
    await expect(field).toHaveCount(0);
    await page.getByRole("button", { name: "Delete diagram" }).click();
    await expect(page.locator(".tq-figure")).toHaveCount(0);
    expect(await saved(page)).toBe(DOC.replace("```mermaid\nflowchart\n  A[Start] --> B\n```\n\n", ""));
  });

  test("an HTML block opens with its code pane; leaving untouched writes nothing, an edit writes the block", async ({ page }) => {
    const html = "# H\n\n<div class=\"note\">\n  <b>Hi</b>  \n</div>\n\nAfter.\n";
    await boot(page, html);
    await block(page, 2).click();
    const fig = page.locator(".tq-figure");
    await expect(fig).toHaveAttribute("data-kind", "html");
    await expect(fig.locator(".tq-pane")).toHaveAttribute("data-lang", "html");
    await page.keyboard.press("Escape");
    expect(await saved(page)).toBe(html);
    await block(page, 2).click();
    await page.keyboard.press("Control+End");
    await page.keyboard.type("<!-- x -->");
    await expect(page.locator(".tq-figure .tq-view b")).toHaveText("Hi");
    await page.keyboard.press("Escape");
    expect(await saved(page)).toBe(html.replace("</div>", "</div><!-- x -->"));
  });

  test("display math opens with its code pane and follows each key", async ({ page }) => {
    await boot(page, DOC);
    await block(page, 7).click();
    const fig = page.locator(".tq-figure");
    await expect(fig).toHaveAttribute("data-kind", "math");
    await expect(fig.locator(".tq-pane .cm-content")).toBeFocused();
    await page.keyboard.press("Control+End");
    await page.keyboard.type("+y");
    await expect(fig.locator(".tq-view .katex")).toContainText("y");
    await page.keyboard.press("Escape");
    expect(await saved(page)).toBe(DOC.replace("x^2", "x^2+y"));
  });
});

test("a click in the wide page margin closes the open block", async ({ page }) => {
  await page.setViewportSize({ width: 1600, height: 900 });
  await boot(page, "# Margin\n\nA paragraph.\n\nAnother.\n");
  for (const x of [40, 1560]) {
    await block(page, 2).click();
    await expect(page.locator(".tq-edit")).toHaveCount(1);
    await page.keyboard.type("!");
    await page.mouse.click(x, 450);
    await expect(page.locator(".tq-edit")).toHaveCount(0);
  }
  expect(await saved(page)).toBe("# Margin\n\nA paragraph.!!\n\nAnother.\n");
});
