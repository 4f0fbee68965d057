import { test, expect, type Page } from "@playwright/test";
import { buildCanvasHarness, openCanvasHarness } from "./harness/canvas.mjs";

// A long document's blocks are grouped on the page, and groups far from the
// view stand empty, so that the browser's work per frame does not grow with
// the document. None of it may show: the same layout as a short page, every
// block once and in order as the page is scrolled, an edit that touches its
// own part of the page alone, and find, selections, links to headings and the
// section being read all reach the whole document.

test.describe.configure({ timeout: 180_000 });

const harness = <T>(page: Page, fn: string): Promise<T> =>
  page.evaluate(`window.__canvasHarness.${fn}`) as Promise<T>;

test.beforeAll(async () => {
  test.setTimeout(180_000);
  await buildCanvasHarness();
});

/** Block `i` of a generated draft; every kind the page groups, headings in runs, a table wider than the text. */
function unit(i: number): string {
  switch (i % 9) {
    case 0: return `## Section ${i}`;
    case 1: return `### Under section ${i}`;
    case 2: return `Paragraph ${i} with **bold**, *emphasis* and \`code\`; the word marker appears once.`;
    case 3: return `- item ${i}\n- [ ] task ${i}`;
    case 4: return "```js\n" + `const n${i} = ${i};` + "\n```";
    case 5: return `| ${Array.from({ length: 14 }, (_, c) => `column ${c}`).join(" | ")} |\n|${" --- |".repeat(14)}\n| ${Array.from({ length: 14 }, () => i).join(" | ")} |`;
    case 6: return `| a | b |\n| --- | --- |\n| ${i} | ${i * 2} |`;
    case 7: return `> Quote ${i} that runs on for a few words.`;
    default: return `Closing paragraph ${i}.`;
  }
}
const draft = (blocks: number) => Array.from({ length: blocks }, (_, i) => unit(i)).join("\n\n") + "\n";
/** The first line of each block of `draft(blocks)`. */
function blockStarts(blocks: number): number[] {
  const starts: number[] = [];
  let line = 0;
  for (let i = 0; i < blocks; i++) {
    starts.push(line);
    line += unit(i).split("\n").length + 1;
  }
  return starts;
}

async function load(page: Page, text: string) {
  await page.evaluate((t) => window.__canvasHarness!.load(t), text);
  await expect(page.locator(".tq-canvas [data-pending]")).toHaveCount(0, { timeout: 60_000 });
}

/** Brings block `line` onto the page (it may stand in an empty group) and answers its locator. */
async function drawn(page: Page, line: number) {
  await harness(page, `focus(${line}, false)`);
  const block = page.locator(`.tq-canvas .tq-block:not(.tq-edit)[data-line="${line}"]`);
  await expect(block).toHaveCount(1);
  return block;
}

/**
 * Tops (relative to block `line`, scrolled to the top of the view) and
 * table widths of the blocks on that screen.
 */
const screenAt = async (page: Page, line: number) => {
  await drawn(page, line);
  return page.evaluate(async (at) => {
    const article = document.querySelector(".tq-canvas article")!;
    const anchor = article.querySelector<HTMLElement>(`.tq-block[data-line="${at}"]`)!;
    anchor.scrollIntoView({ block: "start" });
    const measure = () => {
      const origin = anchor.getBoundingClientRect().top;
      return Array.from(article.querySelectorAll<HTMLElement>(".tq-block"))
        .map((el) => {
          const r = el.getBoundingClientRect();
          const table = el.querySelector(".md-table")?.getBoundingClientRect();
          return { line: el.dataset.line, top: Math.round(r.top - origin), table: table ? Math.round(table.width) : 0 };
        })
        .filter((b) => b.top >= 0 && b.top < 800);
    };
    // Blocks coming into view are laid out over the next frames.
    let last = "";
    for (;;) {
      await new Promise((r) => setTimeout(r, 100));
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      anchor.scrollIntoView({ block: "start" });
      const now = JSON.stringify(measure());
      if (now === last) return measure();
      last = now;
    }
  }, line);
};

/** The lines of the blocks drawn on the page, in page order. */
const drawnLines = (page: Page) =>
  page.evaluate(() =>
    Array.from(document.querySelectorAll<HTMLElement>(".tq-canvas article .tq-block")).map((el) => Number(el.dataset.line)),
  );

test.describe("long documents", () => {
  test.beforeEach(async ({ page, baseURL }) => {
    await page.setViewportSize({ width: 1400, height: 900 });
    await openCanvasHarness(page, baseURL!);
    await expect(page.locator("main.tq-app")).toHaveAttribute("data-ready", "true", { timeout: 30_000 });
  });

  test("a grouped page shows every block once, in order, laid out as a short page is", async ({ page }) => {
    await load(page, draft(190));
    await expect(page.locator(".tq-canvas article > .tq-chunk")).toHaveCount(0);
    await load(page, draft(900));
    // Groups only, and far ones stand together as one empty box: a handful of children for the whole page.
    const children = await page.locator(".tq-canvas article > .tq-chunk").count();
    expect(children).toBeGreaterThan(1);
    expect(children).toBeLessThan(12);
    expect(await page.locator(".tq-canvas article > .tq-block").count()).toBe(0);
    // Scrolled through a screen at a time, the page shows every block once and in order, holding only those near the view.
    const seen = new Set<number>();
    let most = 0;
    for (;;) {
      const lines = await drawnLines(page);
      expect(lines.every((line, i) => i === 0 || line > lines[i - 1])).toBe(true);
      most = Math.max(most, lines.length);
      for (const line of lines) seen.add(line);
      const atEnd = await page.locator(".tq-canvas").evaluate((el) => {
        const end = el.scrollTop + el.clientHeight >= el.scrollHeight - 2;
        el.scrollBy(0, 700);
        return end;
      });
      if (atEnd) break;
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    }
    expect(seen.size).toBe(900);
    expect(most).toBeLessThan(450);
    // A screen across the boundary between two groups, against the same screen of a short page.
    const starts = blockStarts(900);
    await drawn(page, starts[120]);
    const boundary = await page.evaluate((after) => {
      const chunks = Array.from(document.querySelectorAll(".tq-canvas article > .tq-chunk:not([data-parked])"));
      return chunks
        .filter((c) => c.previousElementSibling && !c.previousElementSibling.hasAttribute("data-parked"))
        .map((c) => Number(c.getAttribute("data-from")))
        .find((from) => from > after)!;
    }, starts[100]);
    const anchor = starts[starts.indexOf(boundary) - 4];
    const long = await screenAt(page, anchor);
    await load(page, draft(190));
    const short = await screenAt(page, anchor);
    expect(short.length).toBeGreaterThan(8);
    // The wide tables break out of the text column as they do on a short page.
    expect(short.some((b) => b.table > 800)).toBe(true);
    expect(long.slice(0, short.length)).toEqual(short);
  });

  test("an edit in the middle changes its block's lines and its part of the page alone", async ({ page }) => {
    const text = draft(900);
    await load(page, text);
    const line = text.split("\n").indexOf("Paragraph 452 with **bold**, *emphasis* and `code`; the word marker appears once.");
    const target = await drawn(page, line);
    await target.scrollIntoViewIfNeeded();
    // Remember the drawn groups' elements; an edit may replace only its own.
    const groups = await page.evaluate(() => {
      const chunks = Array.from(document.querySelectorAll(".tq-canvas article > .tq-chunk:not([data-parked])"));
      chunks.forEach((c) => ((c as unknown as { mark: string }).mark = c.getAttribute("data-key")!));
      return chunks.map((c) => c.getAttribute("data-key"));
    });
    expect(groups.length).toBeGreaterThan(1);
    await target.click();
    await expect(page.locator(".tq-canvas .tq-edit")).toHaveAttribute("data-line", String(line));
    await page.keyboard.press("End");
    await page.keyboard.type(" Added.");
    await page.keyboard.press("Escape");
    await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(0);

    const lines = text.split("\n");
    lines[line] += " Added.";
    expect(await harness<string>(page, "source()")).toBe(lines.join("\n"));
    await expect(page.locator(`.tq-canvas .tq-block[data-line="${line}"]`)).toContainText("appears once. Added.");
    // Of the groups drawn before and still drawn, at most the edited one is a new element.
    const replaced = await page.evaluate(
      (keys) =>
        Array.from(document.querySelectorAll(".tq-canvas article > .tq-chunk:not([data-parked])")).filter(
          (c) => keys.includes(c.getAttribute("data-key")) && (c as unknown as { mark?: string }).mark !== c.getAttribute("data-key"),
        ).length,
      groups,
    );
    expect(replaced).toBeLessThanOrEqual(1);

    await harness(page, "undo()");
    await expect.poll(() => harness<string>(page, "source()")).toBe(text);
  });

  test("find, selections, links to headings and the section being read reach every part of the page", async ({ page }) => {
    const text = "[To section 891](#section-891)\n\n" + draft(900);
    await load(page, text);
    expect((await drawnLines(page)).length).toBeLessThan(450);
    await harness(page, 'menu("find")');
    const field = page.getByRole("textbox", { name: "Find in document" });
    await field.fill("marker");
    await expect(page.locator(".tq-find-count")).toHaveText("1 of 100");
    await page.keyboard.press("Escape");

    // Select all takes the whole document's text, as copying would.
    await page.locator(".tq-canvas article").evaluate((el) => document.getSelection()!.selectAllChildren(el));
    await expect.poll(async () => (await drawnLines(page)).length).toBe(901);
    const selected = await page.evaluate(() => document.getSelection()!.toString());
    expect(selected).toContain("To section 891");
    expect(selected).toContain("Closing paragraph 899.");
    await page.evaluate(() => document.getSelection()!.removeAllRanges());

    // A link to a heading far down the page brings it into view.
    await page.locator(".tq-canvas article").evaluate((el) => el.closest(".tq-canvas")!.scrollTo(0, 0));
    await page.getByRole("link", { name: "To section 891" }).click();
    const target = page.locator('.tq-canvas .tq-block[data-kind="heading"]').filter({ hasText: "Section 891" });
    await expect(target).toBeInViewport();

    const heading = await drawn(page, text.split("\n").indexOf("### Under section 703"));
    await heading.evaluate((el) => el.scrollIntoView({ block: "start" }));
    const line = Number(await heading.getAttribute("data-line"));
    await expect.poll(() => harness<number | null>(page, "section()")).toBe(line);
    // Scrolled a little past it, into a part of the page with no heading of its own above the fold.
    await page.locator(".tq-canvas").evaluate((el) => el.scrollBy(0, 200));
    await expect.poll(() => harness<number | null>(page, "section()")).toBe(line);
    // Far below, past groups that stand empty, the section is the last heading above.
    const below = await drawn(page, text.split("\n").indexOf("Paragraph 875 with **bold**, *emphasis* and `code`; the word marker appears once."));
    await below.evaluate((el) => el.scrollIntoView({ block: "start" }));
    await expect.poll(() => harness<number | null>(page, "section()")).toBe(text.split("\n").indexOf("### Under section 874"));
  });
});
