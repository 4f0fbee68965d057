import { test, expect, type Page } from "@playwright/test";
import { execFileSync } from "node:child_process";
import { buildCanvasHarness, openCanvasHarness } from "./harness/canvas.mjs";

// The prose editor typed into as a person would: every Enter case, hidden
// and shown syntax, the format bar, the toolbar, the insert and callout
// menus and the footnote editor. After each, the document's Markdown is
// compared byte for byte and read back by pandoc as the intended structure.

test.describe.configure({ timeout: 120_000 });

const harness = <T>(page: Page, fn: string): Promise<T> => page.evaluate(`window.__canvasHarness.${fn}`) as Promise<T>;
const editor = (page: Page) => page.locator(".tq-canvas .tq-edit");
const content = (page: Page) => page.locator(".tq-canvas .tq-edit .cm-content");

test.beforeAll(async () => {
  test.setTimeout(180_000);
  await buildCanvasHarness();
});

async function open(page: Page, baseURL: string | undefined) {
  await openCanvasHarness(page, baseURL!);
  await expect(page.locator("main.tq-app")).toHaveAttribute("data-ready", "true", { timeout: 30_000 });
}

/** Loads a document and opens its block at `line` with the caret at its end. */
async function edit(page: Page, doc: string, line = 0) {
  await page.evaluate((t) => window.__canvasHarness!.load(t), doc);
  await expect(page.locator(".tq-canvas .tq-block").first()).toBeVisible({ timeout: 30_000 });
  await page.evaluate((l) => window.__canvasHarness!.focus(l, true), line);
  await expect(content(page)).toBeFocused();
}

async function closeAndRead(page: Page): Promise<string> {
  if (await editor(page).count()) {
    await page.keyboard.press("Escape");
    await expect(editor(page)).toHaveCount(0);
  }
  return harness<string>(page, "source()");
}

type PandocBlock = { t: string; c?: unknown };
/** Top-level blocks as pandoc reads them: "Para", "BulletList:2", "Header:2", … */
function pandocShape(markdown: string): string[] {
  const json = JSON.parse(execFileSync("pandoc", ["-f", "gfm", "-t", "json"], { input: markdown }).toString());
  return (json.blocks as PandocBlock[]).map((b) => {
    if (b.t === "BulletList") return `BulletList:${(b.c as unknown[]).length}`;
    if (b.t === "OrderedList") return `OrderedList:${((b.c as unknown[])[1] as unknown[]).length}`;
    if (b.t === "Header") return `Header:${(b.c as unknown[])[0]}`;
    return b.t;
  });
}

/** The editor's text as seen, formulas as [f]. */
function shownText(page: Page): Promise<string> {
  return content(page).evaluate((el) => {
    const copy = el.cloneNode(true) as Element;
    copy.querySelectorAll(".tq-formula").forEach((f) => f.replaceWith("[f]"));
    return copy.textContent ?? "";
  });
}

async function keys(page: Page, steps: readonly string[]) {
  for (const step of steps) {
    if (step.startsWith("type:")) await page.keyboard.type(step.slice(5));
    else await page.keyboard.press(step);
  }
}

test.describe("prose editor", () => {
  test.beforeEach(async ({ page, baseURL }) => open(page, baseURL));

  const enterCases: { name: string; doc: string; steps: string[]; want: string; shape: string[] }[] = [
    { name: "paragraph end starts a paragraph", doc: "Para one", steps: ["Enter", "type:two"], want: "Para one\n\ntwo", shape: ["Para", "Para"] },
    { name: "middle of a paragraph splits it", doc: "ab cd", steps: ["Home", "ArrowRight", "ArrowRight", "Enter"], want: "ab\n\n cd", shape: ["Para", "Para"] },
    { name: "bullet item continues", doc: "- a", steps: ["Enter", "type:b"], want: "- a\n- b", shape: ["BulletList:2"] },
    { name: "numbered item continues", doc: "1. a", steps: ["Enter", "type:b"], want: "1. a\n2. b", shape: ["OrderedList:2"] },
    { name: "task item continues", doc: "- [ ] a", steps: ["Enter", "type:b"], want: "- [ ] a\n- [ ] b", shape: ["BulletList:2"] },
    { name: "empty item leaves the list", doc: "- a", steps: ["Enter", "Enter", "type:after"], want: "- a\n\nafter", shape: ["BulletList:1", "Para"] },
    { name: "quote continues with a quoted blank line", doc: "> quote", steps: ["Enter", "type:more"], want: "> quote\n>\n> more", shape: ["BlockQuote"] },
    { name: "empty quoted line ends the quote", doc: "> quote", steps: ["Enter", "Enter", "type:after"], want: "> quote\n\nafter", shape: ["BlockQuote", "Para"] },
    { name: "one-cell table header is a paragraph", doc: "| a |", steps: ["Enter", "type:p"], want: "| a |\n\np", shape: ["Para", "Para"] },
    { name: "Shift+Enter is a hard break", doc: "one", steps: ["Shift+Enter", "type:two"], want: "one  \ntwo", shape: ["Para"] },
  ];
  for (const c of enterCases) {
    test(`Enter: ${c.name}`, async ({ page }) => {
      await edit(page, c.doc);
      await keys(page, c.steps);
      const got = await closeAndRead(page);
      expect(got).toBe(c.want);
      expect(pandocShape(got)).toEqual(c.shape);
    });
  }

  const handOvers: { name: string; line: string; want: string; kind: string; shape: string[] }[] = [
    { name: "an opening fence closes and opens the code editor", line: "```js", want: "```js\n\n```", kind: "code", shape: ["Para", "CodeBlock"] },
    { name: "an opening $$ opens a formula", line: "$$", want: "$$\n\n$$", kind: "math", shape: ["Para", "Para", "Para"] },
    { name: "a two-cell header completes the table", line: "| a | b |", want: "| a | b |\n| --- | --- |\n|  |  |", kind: "table", shape: ["Para", "Table"] },
  ];
  for (const c of handOvers) {
    test(`Enter: ${c.name}`, async ({ page }) => {
      await edit(page, "Intro");
      await keys(page, ["Enter", `type:${c.line}`, "Enter"]);
      await expect(editor(page)).toHaveAttribute("data-kind", c.kind);
      const got = await harness<string>(page, "source()");
      expect(got).toBe("Intro\n\n" + c.want);
      expect(pandocShape(got)).toEqual(c.shape);
    });
  }

  test("syntax marks stay hidden beside the caret; widgets step as one and reveal their source", async ({ page }) => {
    await edit(page, "a **bold** and $x^2$ end");
    await expect.poll(() => shownText(page)).toBe("a bold and [f] end");
    await expect(content(page).locator("strong")).toHaveText("bold");
    await expect(content(page).locator(".tq-formula .katex")).toHaveCount(1);
    // From the end, the arrows reach the formula and step over it in one move.
    await keys(page, ["End", "ArrowLeft", "ArrowLeft", "ArrowLeft", "ArrowLeft", "ArrowLeft"]);
    await page.keyboard.type("Q");
    expect(await closeAndRead(page)).toBe("a **bold** and Q$x^2$ end");
    // A press on the formula shows its source; the stars stay hidden.
    await edit(page, "a **bold** and $x^2$ end");
    await content(page).locator(".tq-formula").click();
    await expect.poll(() => shownText(page)).toBe("a bold and $x^2$ end");
    await page.keyboard.press("End");
    await expect(content(page).locator(".tq-formula")).toHaveCount(1);
  });

  const deletions: { name: string; doc: string; steps: string[]; want: string }[] = [
    { name: "after hidden closing stars deletes the letter", doc: "a **bc** d", steps: ["ArrowLeft", "ArrowLeft", "Backspace"], want: "a **b** d" },
    { name: "the only letter of a span takes its marks", doc: "a **b** c", steps: ["ArrowLeft", "ArrowLeft", "Backspace"], want: "a  c" },
    { name: "inside an empty **** both pairs go", doc: "x  y", steps: ["Home", "ArrowRight", "ArrowRight", "Control+b", "Backspace"], want: "x  y" },
    { name: "typing at an item's start writes after its marker", doc: "- item", steps: ["Home", "type:X"], want: "- Xitem" },
  ];
  for (const c of deletions) {
    test(`editing beside hidden syntax: ${c.name}`, async ({ page }) => {
      await edit(page, c.doc);
      await keys(page, c.steps);
      expect(await closeAndRead(page)).toBe(c.want);
    });
  }

  test("input-method composition goes in whole, never redirected or split", async ({ page }) => {
    await edit(page, "- item **b**");
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Input.imeSetComposition", { text: "か", selectionStart: 1, selectionEnd: 1 });
    await cdp.send("Input.imeSetComposition", { text: "かな", selectionStart: 2, selectionEnd: 2 });
    await cdp.send("Input.insertText", { text: "仮名" });
    expect(await closeAndRead(page)).toBe("- item **b**仮名");
  });

  test("format keys and the format bar toggle bold, italic and links", async ({ page }) => {
    await edit(page, "one two three");
    await keys(page, ["Home", "ArrowRight", "Control+b"]);
    await expect(content(page).locator("strong")).toHaveText("one");
    // The word is selected: the bar shows, Italic makes it bold italic.
    const bar = page.locator(".tq-edit .tq-format");
    await expect(bar).toBeVisible();
    await bar.getByRole("button", { name: "Italic" }).click();
    await page.keyboard.press("Control+b"); // bold off again, still selected
    await keys(page, ["End", "Shift+ArrowLeft", "Shift+ArrowLeft", "Shift+ArrowLeft", "Shift+ArrowLeft", "Shift+ArrowLeft"]);
    await page.keyboard.press("Control+k");
    const field = bar.getByRole("textbox", { name: "Link address" });
    await expect(field).toBeFocused();
    await field.fill("https://example.com/a b");
    await field.press("Enter");
    const got = await closeAndRead(page);
    expect(got).toBe("*one* two [three](<https://example.com/a b>)");
    expect(pandocShape(got)).toEqual(["Para"]);
  });

  test("a caret in a link shows its address; Remove link keeps the text, also with the toolbar on", async ({ page }) => {
    await page.evaluate(() => window.__canvasHarness!.settings({ toolbar: true }));
    await edit(page, "see [the page](https://example.com/x) now");
    await keys(page, ["Home", "ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight"]);
    const bar = page.locator(".tq-edit .tq-format");
    await expect(bar.locator(".tq-format-href")).toHaveText("https://example.com/x");
    await expect(bar.getByRole("button", { name: "Open link" })).toBeVisible();
    await bar.getByRole("button", { name: "Remove link" }).click();
    expect(await closeAndRead(page)).toBe("see the page now");
    await page.evaluate(() => window.__canvasHarness!.settings({ toolbar: false }));
  });

  test("the toolbar replaces the floating bar and acts on the open editor; Ctrl+1 and the menu items act too", async ({ page }) => {
    await page.evaluate(() => window.__canvasHarness!.settings({ toolbar: true }));
    const toolbar = page.locator(".tq-toolbar");
    await expect(toolbar.getByRole("button", { name: "Bold" })).toHaveAttribute("aria-disabled", "true");
    await edit(page, "alpha beta");
    await keys(page, ["Shift+Home"]);
    await expect(page.locator(".tq-edit .tq-format")).toHaveCount(0);
    await toolbar.getByRole("button", { name: "Strikethrough" }).click();
    await toolbar.getByRole("button", { name: "Quote" }).click();
    await page.keyboard.press("Control+1");
    await page.evaluate(() => window.__canvasHarness!.menu("heading-2"));
    const got = await closeAndRead(page);
    expect(got).toBe("## > ~~alpha beta~~");
    await page.evaluate(() => window.__canvasHarness!.settings({ toolbar: false }));
  });

  test("the insert menu: Escape keeps the slash, Heading replaces it, Table opens the table editor", async ({ page }) => {
    await edit(page, "Intro");
    await keys(page, ["Enter", "/"]);
    const menu = page.getByRole("menu");
    await expect(menu).toBeVisible();
    await page.keyboard.press("Escape");
    await expect(menu).toHaveCount(0);
    await expect(content(page)).toContainText("/");
    await page.keyboard.press("Backspace");
    await page.keyboard.press("/");
    await menu.getByRole("menuitem", { name: "Heading" }).click();
    await page.keyboard.type("Title");
    expect(await closeAndRead(page)).toBe("Intro\n\n## Title");
    await edit(page, "Intro");
    await keys(page, ["Enter", "/"]);
    await menu.getByRole("menuitem", { name: "Table" }).click();
    await expect(editor(page)).toHaveAttribute("data-kind", "table");
    const got = await closeAndRead(page);
    expect(got).toBe("Intro\n\n| Column 1 | Column 2 | Column 3 |\n| --- | --- | --- |\n|  |  |  |\n|  |  |  |");
    expect(pandocShape(got)).toEqual(["Para", "Table"]);
  });

  test("letters typed while the insert menu is open go in after the slash, and the menu closes", async ({ page }) => {
    const menu = page.getByRole("menu");
    const cases = [
      { when: "once the menu has the focus", wait: true, typed: "see below", want: "Intro\n\n/see below" },
      { when: "at once, before the menu has the focus", wait: false, typed: "x", want: "Intro\n\n/x" },
      { when: "after moving in the menu", wait: true, steps: ["ArrowDown", "ArrowDown"], typed: "Ab", want: "Intro\n\n/Ab" },
    ];
    for (const { when, wait, steps = [], typed, want } of cases) {
      await edit(page, "Intro");
      await keys(page, ["Enter", "/"]);
      if (wait) await expect(menu.getByRole("menuitem").first()).toBeFocused();
      await keys(page, steps);
      await page.keyboard.type(typed);
      await expect(menu, when).toHaveCount(0);
      await expect(content(page), when).toBeFocused();
      expect(await closeAndRead(page), when).toBe(want);
    }
  });

  test("the insert menu takes out its own slash when a key moved the caret before the menu had the focus", async ({ page }) => {
    await edit(page, "Intro");
    await keys(page, ["Enter", "/"]);
    const menu = page.getByRole("menu");
    await expect(menu).toBeVisible();
    const lines = content(page).locator(".cm-line");
    const before = await lines.count();
    // An Enter that reached the editor first: the caret is on a new line below the slash.
    await content(page).evaluate((el) =>
      el.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", code: "Enter", keyCode: 13, bubbles: true, cancelable: true })),
    );
    await expect.poll(() => lines.count()).toBeGreaterThan(before);
    await menu.getByRole("menuitem", { name: "Table" }).click();
    await expect(editor(page)).toHaveAttribute("data-kind", "table");
    const got = await closeAndRead(page);
    expect(got).not.toContain("/");
    expect(got.startsWith("Intro\n\n| Column 1 | Column 2 | Column 3 |\n")).toBe(true);
    expect(pandocShape(got)).toEqual(["Para", "Table"]);
  });

  test("the callout menu, from the rendered icon and from the editor's icon", async ({ page }) => {
    await page.evaluate((t) => window.__canvasHarness!.load(t), "> [!WARNING]\n> Body\n\nAfter");
    const title = page.locator(".tq-canvas .md-callout-title");
    await expect(title).toBeVisible();
    const box = (await title.boundingBox())!;
    await page.mouse.click(box.x + 6, box.y + box.height / 2);
    const menu = page.getByRole("menu");
    await expect(menu.getByRole("menuitem", { name: "Caution" })).toBeVisible();
    await menu.getByRole("menuitem", { name: "Tip" }).click();
    expect(await harness<string>(page, "source()")).toBe("> [!TIP]\n> Body\n\nAfter");
    await expect(editor(page)).toHaveCount(0);
    // In the editor: the icon opens the same menu; Plain quote drops the marker line.
    await page.evaluate(() => window.__canvasHarness!.focus(0, true));
    await expect(content(page)).toBeFocused();
    await expect(content(page).locator(".tq-callout-icon")).toBeVisible();
    await expect(content(page)).toContainText("Tip");
    await content(page).locator(".tq-callout-icon").click();
    await menu.getByRole("menuitem", { name: "Plain quote" }).click();
    const got = await closeAndRead(page);
    expect(got).toBe("> Body\n\nAfter");
    expect(pandocShape(got)).toEqual(["BlockQuote", "Para"]);
  });

  test("a footnote is edited in place in the rendered list", async ({ page }) => {
    await page.evaluate((t) => window.__canvasHarness!.load(t), "Text[^n] here.\n\n   [^n]: The *old* note.");
    const item = page.locator('.tq-canvas .tq-block[data-kind="footnotes"] li.footnote-item').first();
    await expect(item).toBeVisible({ timeout: 30_000 });
    await item.click();
    const note = page.locator('.tq-edit[data-kind="footnotes"] .cm-content');
    await expect(note).toBeFocused();
    await expect(note).toHaveText("The old note.");
    await page.keyboard.press("End");
    await page.keyboard.type(" More.");
    await page.keyboard.press("Enter");
    await expect(page.locator(".tq-edit")).toHaveCount(0);
    expect(await harness<string>(page, "source()")).toBe("Text[^n] here.\n\n   [^n]: The *old* note. More.");
  });

  test("a click on a rendered task box toggles it and opens no editor", async ({ page }) => {
    await page.evaluate((t) => window.__canvasHarness!.load(t), "- plain\n- [ ] one\n- [x] two");
    const boxes = page.locator(".tq-canvas input.task-list-item-checkbox");
    await expect(boxes).toHaveCount(2, { timeout: 30_000 });
    await boxes.nth(0).click();
    await expect(editor(page)).toHaveCount(0);
    expect(await harness<string>(page, "source()")).toBe("- plain\n- [x] one\n- [x] two");
  });

  test("a press on a task box in the editor toggles it; Tab nests the item", async ({ page }) => {
    await edit(page, "- [ ] one\n- [ ] two");
    await content(page).locator("input.task-list-item-checkbox").first().click();
    await page.keyboard.press("Tab");
    const got = await closeAndRead(page);
    expect(got).toBe("- [x] one\n  - [ ] two");
    expect(pandocShape(got)).toEqual(["BulletList:1"]);
  });

  test("an empty editor shows the placeholder until typing", async ({ page }) => {
    await edit(page, "Para");
    await page.keyboard.press("Escape");
    await page.locator(".tq-canvas").click({ position: { x: 400, y: 600 } });
    await expect(page.locator(".tq-edit .cm-placeholder")).toHaveText("Type, or press / to add a table, diagram or image");
    await page.keyboard.type("x");
    await expect(page.locator(".tq-edit .cm-placeholder")).toHaveCount(0);
  });
});
