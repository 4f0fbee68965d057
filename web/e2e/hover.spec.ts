import { test, expect, type Page } from "@playwright/test";

// The canvas's aids, used with a real pointer: the hover tools and their Add
// menu and copy buttons, the gap line, focus and typewriter modes, the
// chapters' current section and the formatted copy of a selection.

const filler = (n: number) =>
  Array.from({ length: n }, (_, i) => `Filler paragraph ${i + 1} with enough words to wrap across the measure of the page once or twice over.`).join("\n\n");

const SOURCE = [
  "# Opening",
  "",
  "Intro with a **bold phrase** inside.",
  "",
  "Second paragraph here.",
  "",
  "| Item | Cost |",
  "|---|---:|",
  "| Seeds | 12 |",
  "",
  "```js",
  "const x = 1;",
  "```",
  "",
  "Noted.[^1]",
  "",
  "```mermaid",
  "flowchart TD",
  "  A --> B",
  "```",
  "",
  "## Middle",
  "",
  filler(14),
  "",
  "## Closing",
  "",
  filler(14),
  "",
  "[^1]: The note.",
  "",
].join("\n");

async function openDocument(page: Page, text = SOURCE): Promise<void> {
  await page.goto("/app");
  await expect(page.locator("main#main .tq-dash-title")).toBeVisible({ timeout: 20_000 });
  await page.evaluate((t) => {
    const data = new DataTransfer();
    data.items.add(new File([t], "Hover.md", { type: "text/markdown" }));
    window.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
  }, text);
  await expect(page.locator(".tq-canvas h1").first()).toHaveText("Opening");
}

const blockWith = (page: Page, text: string) => page.locator(".tq-canvas article > .tq-block:not(.tq-edit)", { hasText: text }).first();
const tools = (page: Page) => page.locator(".tq-canvas .tq-hover");
const editor = (page: Page) => page.locator(".tq-canvas .tq-edit").first();

/** Moves the pointer over a point of an element in small steps, as a hand does. */
async function hover(page: Page, text: string, dx = 20, dy = 6): Promise<void> {
  await blockWith(page, text).scrollIntoViewIfNeeded();
  const box = (await blockWith(page, text).boundingBox())!;
  await page.mouse.move(box.x + dx, box.y + dy, { steps: 6 });
}

/** The saved text, read back through the menu's Copy as Markdown. */
async function source(page: Page): Promise<string> {
  await page.locator(".tq-canvas article > .tq-block").first().click({ button: "right" });
  await page.getByRole("menu", { name: "Document" }).getByRole("menuitem", { name: "Copy as Markdown" }).click();
  return page.evaluate(() => navigator.clipboard.readText());
}

test.describe("canvas hover tools", () => {
  test.describe.configure({ timeout: 120_000 });
  test.beforeEach(async ({ context }) => context.grantPermissions(["clipboard-read", "clipboard-write"]));

  test("tools follow the block under the pointer; copy buttons only for tables, code and diagrams", async ({ page }) => {
    await openDocument(page);
    // Straight onto the notes first: no tools there.
    await hover(page, "The note.");
    await expect(page.locator(".tq-canvas article > .tq-block[data-readonly]")).toBeInViewport();
    await expect(tools(page)).toBeHidden();
    await page.locator('.tq-canvas article > .tq-block[data-kind="diagram"]').scrollIntoViewIfNeeded();
    const diagram = (await page.locator('.tq-canvas article > .tq-block[data-kind="diagram"]').boundingBox())!;
    await page.mouse.move(diagram.x + 30, diagram.y + 10, { steps: 6 });
    await expect(tools(page).locator("[data-end]")).toHaveAttribute("aria-label", "Copy as image");
    for (const [text, copy] of [
      ["Intro with", null],
      ["Seeds", "Copy table"],
      ["const x", "Copy code"],
      ["Noted.", null],
      ["Opening", null],
    ] as const) {
      await hover(page, text);
      await expect(tools(page).getByRole("button", { name: "Add below" })).toBeVisible();
      const end = tools(page).locator("[data-end]");
      if (copy) await expect(end).toHaveAttribute("aria-label", copy);
      else await expect(end).toBeHidden();
      // The tools sit beside the block's first line, "Add below" left of it.
      const add = (await tools(page).getByRole("button", { name: "Add below" }).boundingBox())!;
      const block = (await blockWith(page, text).boundingBox())!;
      expect(add.x + add.width).toBeLessThanOrEqual(block.x);
      expect(add.y).toBeGreaterThanOrEqual(block.y - 12);
      expect(add.y).toBeLessThan(block.y + 60);
    }
    await page.mouse.move(2, 2);
    await expect(tools(page)).toBeHidden();
  });

  test("Add below: a divider stays untouched, an untouched heading adds nothing, a table asks for its size", async ({ page }) => {
    await openDocument(page);
    const before = await source(page);
    const add = async (item: string) => {
      await hover(page, "Second paragraph");
      await tools(page).getByRole("button", { name: "Add below" }).click();
      await page.getByRole("menu", { name: "Add" }).getByRole("menuitem", { name: item, exact: true }).click();
    };

    await add("Heading");
    // The new heading shows at once, with its marks, before anything is typed.
    await expect(editor(page)).toBeVisible();
    expect((await editor(page).boundingBox())!.height).toBeGreaterThan(20);
    await page.keyboard.press("Escape");
    await expect(editor(page)).toHaveCount(0);
    expect(await source(page)).toBe(before);

    await add("Table");
    await expect(page.getByRole("dialog")).toBeVisible();
    await page.keyboard.press("Escape");
    await expect(page.getByRole("dialog")).toHaveCount(0);
    await expect(editor(page)).toHaveCount(0);
    expect(await source(page)).toBe(before);

    await add("Table");
    await page.getByRole("button", { name: "2 by 3", exact: true }).click();
    await expect(editor(page)).toHaveAttribute("data-kind", "table");
    await page.keyboard.type("Name");
    await page.keyboard.press("Escape");
    await page.mouse.click(4, 300);
    await expect(editor(page)).toHaveCount(0);
    const withTable = await source(page);
    expect(withTable).toMatch(/Second paragraph here\.\n\n\| Name +\| +\|\n\| -+ \| -+ \|\n\| +\| +\|\n\| +\| +\|\n\n\| Item/);

    await add("Divider");
    await expect(editor(page)).toBeVisible();
    await page.keyboard.press("Escape");
    await expect(editor(page)).toHaveCount(0);
    expect(await source(page)).toContain("Second paragraph here.\n\n---\n");
  });

  test("Add below on the open editor inserts below its new end", async ({ page }) => {
    await openDocument(page);
    await blockWith(page, "Intro with").click();
    await expect(editor(page)).toBeVisible();
    await page.keyboard.press("Control+End");
    await page.keyboard.press("Enter");
    await page.keyboard.type("Added line.");
    const box = (await editor(page).boundingBox())!;
    await page.mouse.move(box.x + 30, box.y + 8, { steps: 5 });
    await tools(page).getByRole("button", { name: "Add below" }).click();
    await page.getByRole("menu", { name: "Add" }).getByRole("menuitem", { name: "Divider" }).click();
    await page.keyboard.press("Escape");
    await expect(editor(page)).toHaveCount(0);
    expect(await source(page)).toContain("Intro with a **bold phrase** inside.\n\nAdded line.\n\n---\n\nSecond paragraph");
  });

  test("the copy button copies the code as text", async ({ page }) => {
    await openDocument(page);
    await hover(page, "const x");
    await tools(page).getByRole("button", { name: "Copy code" }).click();
    await expect(page.getByText("Code copied")).toBeVisible();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe("const x = 1;");
  });

  test("the gap line between two blocks marks where a click adds a paragraph", async ({ page }) => {
    await openDocument(page);
    // Paragraphs keep their margins inside their blocks; a table's lie between blocks.
    const upper = (await blockWith(page, "Second paragraph").boundingBox())!;
    const lower = (await blockWith(page, "Seeds").boundingBox())!;
    expect(lower.y - (upper.y + upper.height)).toBeGreaterThanOrEqual(8);
    const y = (upper.y + upper.height + lower.y) / 2;
    await page.mouse.move(upper.x + 60, y, { steps: 6 });
    await expect(page.locator(".tq-canvas .tq-gap")).toBeVisible();
    await expect(page.locator(".tq-canvas")).toHaveAttribute("data-gap", "");
    await expect(tools(page)).toBeHidden();
    await page.mouse.click(upper.x + 60, y);
    await expect(editor(page)).toBeVisible();
    await page.keyboard.type("Between.");
    await page.keyboard.press("Escape");
    expect(await source(page)).toContain("Second paragraph here.\n\nBetween.\n\n| Item");
    // Over a block again: no gap line.
    await hover(page, "Intro with");
    await expect(page.locator(".tq-canvas .tq-gap")).toBeHidden();
  });
});

test.describe("reading modes and copy", () => {
  test.describe.configure({ timeout: 120_000 });
  test.beforeEach(async ({ context }) => context.grantPermissions(["clipboard-read", "clipboard-write"]));

  const opacity = (page: Page, text: string) =>
    blockWith(page, text).evaluate((el) => Number(getComputedStyle(el).opacity));

  test("focus mode leaves the block being read clear and follows the scroll", async ({ page }) => {
    await openDocument(page);
    await page.mouse.move(2, 2);
    await page.keyboard.press("F8");
    await expect(page.locator(".tq-app")).toHaveAttribute("data-focus", "");
    // At the top the first block is the one read: readable, not greyed.
    await expect(blockWith(page, "Opening")).toHaveAttribute("data-centre", "");
    await expect.poll(() => opacity(page, "Opening")).toBe(1);
    await expect.poll(() => opacity(page, "Second paragraph")).toBeCloseTo(0.28, 2);
    // Half a screen down, the centre is the block at the middle.
    const scroller = page.locator(".tq-canvas");
    const height = await scroller.evaluate((el) => el.clientHeight);
    await page.mouse.move(400, 300);
    await page.mouse.wheel(0, height);
    await expect(blockWith(page, "Opening")).not.toHaveAttribute("data-centre", "");
    const centre = page.locator(".tq-canvas [data-centre]");
    await expect(centre).toHaveCount(1);
    const middle = await scroller.evaluate((el) => el.getBoundingClientRect().top + el.clientHeight / 2);
    const box = (await centre.boundingBox())!;
    expect(box.y).toBeLessThanOrEqual(middle);
    expect(box.y + box.height).toBeGreaterThanOrEqual(middle);
    // Off again: nothing is dimmed or marked.
    await page.keyboard.press("F8");
    await expect(page.locator(".tq-canvas [data-centre]")).toHaveCount(0);
    await expect.poll(() => opacity(page, "Second paragraph")).toBe(1);
  });

  test("typewriter mode keeps the typing line in the middle of the window", async ({ page }) => {
    await openDocument(page);
    await page.keyboard.press("F9");
    await expect(page.locator(".tq-app")).toHaveAttribute("data-typewriter", "");
    await blockWith(page, "Filler paragraph 3 ").click();
    await page.keyboard.press("Control+End");
    await page.keyboard.type(" More words typed at the end.");
    const scroller = page.locator(".tq-canvas");
    await expect
      .poll(async () =>
        page.evaluate(() => {
          const caret = window.getSelection()!.getRangeAt(0).getClientRects()[0] ?? window.getSelection()!.focusNode!.parentElement!.getBoundingClientRect();
          const s = document.querySelector(".tq-canvas")!.getBoundingClientRect();
          return Math.abs((caret.top + caret.bottom) / 2 - (s.top + s.bottom) / 2);
        }),
      )
      .toBeLessThan(12);
    expect(await scroller.evaluate((el) => el.scrollTop)).toBeGreaterThan(0);

    // A drag with the mouse selects without scrolling, even after the release;
    // a plain click on the paragraph's first line brings that line to the middle.
    const top = (await editor(page).boundingBox())!;
    const still = await scroller.evaluate((el) => el.scrollTop);
    await page.mouse.move(top.x + 10, top.y + 8);
    await page.mouse.down();
    await page.mouse.move(top.x + 200, top.y + 8, { steps: 8 });
    await page.waitForTimeout(400);
    expect(await scroller.evaluate((el) => el.scrollTop)).toBe(still);
    await page.mouse.up();
    await page.waitForTimeout(400);
    expect(await scroller.evaluate((el) => el.scrollTop)).toBe(still);
    await page.mouse.click(top.x + 10, top.y + 8);
    await expect.poll(() => scroller.evaluate((el) => el.scrollTop)).toBeLessThan(still - 10);
  });

  test("the chapters rail marks the section being read", async ({ page }) => {
    await openDocument(page);
    const marks = page.locator(".tq-hint-mark");
    await expect(marks.nth(0)).toHaveAttribute("data-on", "");
    // Scroll with the wheel until the last heading is near the top.
    const scroller = page.locator(".tq-canvas");
    const distance = await scroller.evaluate((el) => {
      const closing = Array.from(el.querySelectorAll('.tq-block[data-kind="heading"]')).find((b) => b.textContent?.includes("Closing"))!;
      return closing.getBoundingClientRect().top - el.getBoundingClientRect().top - 40;
    });
    await page.mouse.move(400, 300);
    await page.mouse.wheel(0, distance);
    await expect(marks.nth(2)).toHaveAttribute("data-on", "");
    await expect(marks.nth(0)).not.toHaveAttribute("data-on", "");
  });

  test("copying selected text keeps its formatting: part of a bold phrase, two paragraphs", async ({ page }) => {
    await openDocument(page);
    const select = async (from: string, fromAt: number, to: string, toAt: number) =>
      page.evaluate(
        ([a, ai, b, bi]) => {
          const find = (t: string) => {
            const walker = document.createTreeWalker(document.querySelector(".tq-canvas article")!, NodeFilter.SHOW_TEXT);
            for (let n = walker.nextNode(); n; n = walker.nextNode()) if (n.textContent!.includes(t)) return [n, n.textContent!.indexOf(t)] as const;
            throw new Error(t);
          };
          const [sa, oa] = find(a as string);
          const [sb, ob] = find(b as string);
          window.getSelection()!.setBaseAndExtent(sa, oa + (ai as number), sb, ob + (bi as number));
        },
        [from, fromAt, to, toAt],
      );
    const copied = async () => {
      await page.keyboard.press("Control+c");
      return page.evaluate(async () => {
        const [item] = await navigator.clipboard.read();
        return { html: await (await item.getType("text/html")).text(), text: await (await item.getType("text/plain")).text() };
      });
    };
    await select("bold phrase", 2, "bold phrase", 6);
    let got = await copied();
    expect(got.html).toMatch(/<strong>ld p<\/strong>/);
    expect(got.text).toBe("ld p");
    await select("Intro with", 0, "Second paragraph", 6);
    got = await copied();
    expect(got.html).toMatch(/<p>Intro with a <strong>bold phrase<\/strong> inside\.<\/p>[^]*<p>Second<\/p>/);
    expect(got.html).not.toContain("class=");
  });
});
