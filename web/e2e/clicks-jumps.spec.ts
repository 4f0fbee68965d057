import { test, expect, type Page } from "@playwright/test";

// Where a click and a jump take the reader: a press in another block while
// one is open opens that block at the pressed line; a click beside a block
// puts the caret on that line; a document takes the scrolling keys as soon
// as it opens; and jumps (chapters, footnotes, links to headings) bring the
// target's top to the top of the view on the first click, also in a 1 MB
// document whose far parts are not drawn yet.

test.describe.configure({ timeout: 180_000 });

async function openDocument(page: Page, text: string, name = "Clicks.md"): Promise<void> {
  await page.goto("/app");
  await page.evaluate(() => localStorage.setItem("edge-tip", "1"));
  await expect(page.locator("main#main .tq-dash-title")).toBeVisible({ timeout: 20_000 });
  await page.evaluate(
    ([t, n]) => {
      const data = new DataTransfer();
      data.items.add(new File([t], n, { type: "text/markdown" }));
      window.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
    },
    [text, name],
  );
  await expect(page.locator(".tq-canvas h1").first()).toBeVisible({ timeout: 60_000 });
}

/** The text of the open editor's line holding the caret, and the caret's offset in it. */
const caretLine = (page: Page) =>
  page.evaluate(() => {
    const selection = getSelection()!;
    const line = selection.focusNode?.parentElement?.closest(".cm-line");
    if (!line || !selection.isCollapsed) return null;
    const range = document.createRange();
    range.setStart(line, 0);
    range.setEnd(selection.focusNode!, selection.focusOffset);
    return { text: line.textContent, offset: range.toString().length };
  });

const SHORT = [
  "# Title",
  "",
  "Intro paragraph with **bold** and a [link](https://example.com) that runs long enough to wrap onto a second line in the measure of the page, and then some.",
  "",
  "- first item",
  "- second item with `code`",
  "- third item",
  "- fourth item",
  "",
  ...Array.from({ length: 30 }, (_, i) => `Filler paragraph ${i} with a few words on it.\n`),
].join("\n");

test.describe("clicks", () => {
  test("a click on a line of a list opens that line, whatever block was open before", async ({ page }) => {
    await openDocument(page, SHORT);
    const list = page.locator(".tq-canvas .tq-block:not(.tq-edit)", { hasText: "second item" });
    for (const before of [null, "Intro paragraph", "Title"]) {
      if (before) {
        await page.locator(".tq-canvas .tq-block:not(.tq-edit)", { hasText: before }).first().click();
        await expect(page.locator(".tq-canvas .tq-edit")).toContainText(before);
      }
      const item = list.locator("li", { hasText: "second item" });
      const box = (await item.boundingBox())!;
      await page.mouse.click(box.x + 40, box.y + box.height / 2);
      await expect(page.locator(".tq-canvas .tq-edit")).toContainText("first item");
      expect((await caretLine(page))?.text).toContain("second item");
      await page.keyboard.press("Escape");
      await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(0);
    }
  });

  test("a click beside a block puts the caret on the nearest end of the clicked line", async ({ page }) => {
    await openDocument(page, SHORT);
    const block = page.locator(".tq-canvas .tq-block:not(.tq-edit)", { hasText: "Filler paragraph 3 " });
    for (const side of ["left", "right"] as const) {
      const box = (await block.boundingBox())!;
      await page.mouse.click(side === "left" ? box.x - 30 : box.x + box.width + 30, box.y + box.height / 2);
      await expect(page.locator(".tq-canvas .tq-edit")).toContainText("Filler paragraph 3 ");
      const caret = await caretLine(page);
      expect(caret?.text).toContain("Filler paragraph 3 ");
      expect(caret?.offset).toBe(side === "left" ? 0 : caret!.text!.length);
      await page.keyboard.press("Escape");
      await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(0);
    }
  });

  test("the scrolling keys work as soon as a document opens, and after an editor closes, without opening one", async ({ page }) => {
    await openDocument(page, SHORT);
    const scrollTop = () => page.locator(".tq-canvas").evaluate((el) => el.scrollTop);
    await page.keyboard.press("PageDown");
    await expect.poll(scrollTop).toBeGreaterThan(200);
    const afterPage = await scrollTop();
    await page.keyboard.press("Space");
    await expect.poll(scrollTop).toBeGreaterThan(afterPage + 100);
    await page.keyboard.press("Control+End");
    await expect
      .poll(() => page.locator(".tq-canvas").evaluate((el) => el.scrollHeight - el.clientHeight - el.scrollTop))
      .toBeLessThan(2);
    await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(0);
    // An editor opened and left with Escape gives the keys back to the page.
    await page.keyboard.press("Control+Home");
    await expect.poll(scrollTop).toBe(0);
    await page.locator(".tq-canvas .tq-block", { hasText: "Intro paragraph" }).click();
    await page.keyboard.press("Escape");
    await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(0);
    await page.keyboard.press("PageDown");
    await expect.poll(scrollTop).toBeGreaterThan(200);
    await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(0);
  });
});

/** About `bytes` of sections with paragraphs, lists and tables, notes referenced from a paragraph and a table cell. */
function longDocument(bytes: number): { text: string; sections: number } {
  const section = (s: number) =>
    [
      `## Chapter ${s}`,
      "",
      ...Array.from({ length: 4 }, (_, p) =>
        `Paragraph ${s}.${p} with **bold**, *emphasis* and a [link](https://example.com/${s}/${p}) that runs long enough to wrap across the measure of the page once or twice.\n`,
      ),
      `- item ${s} one\n- item ${s} two\n- [ ] task ${s}\n`,
      `| Key | Value |\n| --- | --- |\n| ${s} | ${s * 2} |\n`,
    ].join("\n");
  const per = section(100).length;
  const sections = Math.max(12, Math.ceil(bytes / per));
  const out = [
    "# Jumps",
    "",
    `See [the chapter near the end](#chapter-${sections - 4}) and a note.[^first]`,
    "",
    "| Key | Note |",
    "| --- | --- |",
    "| a | cell note[^cell] |",
    "",
  ];
  for (let s = 0; s < sections; s++) out.push(section(s));
  out.push("[^first]: The first note.", "", "[^cell]: The note from the table cell.", "");
  return { text: out.join("\n"), sections };
}

/** The distance from the view's top to the top of `selector`'s element, once it stands still. */
async function settledTop(page: Page, selector: string): Promise<number> {
  let last = NaN;
  let now = NaN;
  await expect
    .poll(
      async () => {
        last = now;
        now = await page.evaluate((s) => {
          const el = document.querySelector(s);
          const view = document.querySelector(".tq-canvas")!.getBoundingClientRect();
          return el ? Math.round(el.getBoundingClientRect().top - view.top) : NaN;
        }, selector);
        return Number.isFinite(now) && now === last;
      },
      { timeout: 30_000, intervals: [250] },
    )
    .toBe(true);
  return now;
}

const toTop = (page: Page) => page.locator(".tq-canvas").evaluate((el) => (el.scrollTop = 0));

for (const [label, bytes] of [["a short", 20_000], ["a 1 MB", 1_000_000]] as const) {
  test(`in ${label} document every jump brings its target to the top of the view on the first click`, async ({ page }) => {
    const { text, sections } = longDocument(bytes);
    await openDocument(page, text, "Jumps.md");
    // The first jump, as soon as the document shows: a chapter near the end.
    const far = sections - 3;
    await page.keyboard.press("Control+Shift+O");
    await page.getByRole("complementary", { name: "Chapters" }).getByRole("button", { name: `Chapter ${far}`, exact: true }).click();
    expect(Math.abs(await settledTop(page, `#chapter-${far}`))).toBeLessThanOrEqual(8);

    await toTop(page);
    await page.locator(".tq-canvas p sup a", { hasText: "1" }).first().click();
    expect(Math.abs(await settledTop(page, "#fn1"))).toBeLessThanOrEqual(8);

    await toTop(page);
    await page.locator(".tq-canvas td sup a").first().click();
    expect(Math.abs(await settledTop(page, "#fn2"))).toBeLessThanOrEqual(8);
    await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(0);

    await toTop(page);
    await page.locator(".tq-canvas a", { hasText: "the chapter near the end" }).click();
    expect(Math.abs(await settledTop(page, `#chapter-${sections - 4}`))).toBeLessThanOrEqual(8);
  });
}
