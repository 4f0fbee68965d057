import { test, expect, type Page } from "@playwright/test";
import { buildCanvasHarness, openCanvasHarness } from "./harness/canvas.mjs";

// A click on a rendered block opens its editor with the caret on the clicked
// character, whatever editor the block opens in and however differently that
// editor lays the text out (code with its language field, prose whose source
// is wrapped by hand, callouts, lists, quotes, headings, table cells, details).
// A key typed right after the click lands there and nowhere else.

test.describe.configure({ timeout: 120_000 });

test.beforeAll(async () => {
  test.setTimeout(180_000);
  await buildCanvasHarness();
});

const BEFORE = "Opening paragraph with a few words.";

/** The viewport point on the right half of the last character of `before`, in the rendered block holding `block`. */
async function pointAfter(page: Page, block: string, before: string): Promise<{ x: number; y: number }> {
  const point = await page.evaluate(
    ([b, w]) => {
      const scope = [...document.querySelectorAll(".tq-canvas article > .tq-block:not(.tq-edit)")].find((el) =>
        (el.textContent ?? "").includes(b),
      );
      if (!scope) return null;
      scope.scrollIntoView({ block: "center" });
      // The character may sit in any text node (code is split into coloured runs).
      let last = (scope.textContent ?? "").lastIndexOf(w) + w.length - 1;
      if (last < w.length - 1) return null;
      const walker = document.createTreeWalker(scope, NodeFilter.SHOW_TEXT);
      for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        const length = (n.textContent ?? "").length;
        if (last >= length) {
          last -= length;
          continue;
        }
        const range = document.createRange();
        range.setStart(n, last);
        range.setEnd(n, last + 1);
        const r = range.getClientRects()[0];
        return { x: r.right - 1, y: r.top + r.height / 2 };
      }
      return null;
    },
    [block, before],
  );
  expect(point, `the text ${before} in the block with ${block}`).not.toBeNull();
  return point!;
}

// [case, the block's source with "¦" where the caret belongs, text identifying its rendered block,
//  rendered text the click goes right after, the block after typing when it is not the source with the key at "¦"]
const CASES: [string, string, string, string, string?][] = [
  ["the end of a code line", "```js\nconst alpha = 1;\nconst beta = 2;¦\nconst gamma = 3;\n```", "const beta", "const beta = 2;"],
  [
    "a word on the last line of a paragraph wrapped by hand",
    "A paragraph wrapped\nby hand in its source,\nwith short lines that\nthe page puts together\ninto longer ones again,\nso that its rendered lines\nend elsewhere than\nthe source lines do,\nright to the\nlast wo¦rds here",
    "wrapped",
    "last wo",
  ],
  ["a word in a callout", "> [!NOTE]\n> Callout words here\n> and mo¦re words", "Callout words", "and mo"],
  ["a word in a callout with a title", "> [!TIP] Useful title\n> Body of t¦he tip", "Useful title", "Body of t"],
  ["a word in a list item", "- first item\n- sec¦ond item\n- third item", "second item", "sec"],
  ["a word in a nested list", "1. first\n   - inner one\n   - inner t¦wo\n2. second", "inner two", "inner t"],
  ["a word in a quote", "> Quoted line one\n> quoted li¦ne two", "Quoted line", "quoted li"],
  ["a word in a heading", "## A heading wi¦th words", "A heading", "A heading wi"],
  ["a word beside hidden syntax", "Some **bold** words and a [link](https://x.test/words) with wo¦rds after.", "bold", "with wo"],
  ["a word after a formula", "The sum $a+b$ of bo¦th terms, and $x^2$ too.", "of both", "of bo"],
  [
    "a word in a table cell",
    "| Name | Note                  |\n| ---- | --------------------- |\n| one  | the longest cell here |\n| two  | more ce¦ll words       |",
    "Name",
    "more ce",
    "| Name | Note                  |\n| ---- | --------------------- |\n| one  | the longest cell here |\n| two  | more ceQll words      |",
  ],
  ["a word in a details body", "<details open><summary>Sum</summary>\nBody wo¦rds here\n</details>", "Body words", "Body wo"],
];

test.describe("caret placement on a click", () => {
  test.beforeEach(async ({ page, baseURL }) => {
    await openCanvasHarness(page, baseURL!);
    await expect(page.locator("main.tq-app")).toHaveAttribute("data-ready", "true", { timeout: 30_000 });
  });

  // All the blocks in one document, clicked one after the other.
  const doc = (blocks: string[]) => `${BEFORE}\n\n${blocks.join("\n\n")}\n\nClosing paragraph.\n`;

  for (const openFirst of [false, true]) {
    test(`a key typed right after a click lands on the clicked character${openFirst ? ", with another block open" : ""}`, async ({ page }) => {
      const blocks = CASES.map(([, marked]) => marked.replace("¦", ""));
      await page.evaluate((t) => window.__canvasHarness!.load(t), doc(blocks));
      await expect(page.locator(".tq-canvas .tq-block").first()).toBeVisible({ timeout: 30_000 });
      for (const [index, [name, marked, block, before, typed]] of CASES.entries()) {
        if (openFirst) {
          const p = await pointAfter(page, "Opening", "Opening");
          await page.mouse.click(p.x, p.y);
          await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(1);
        }
        const point = await pointAfter(page, block, before);
        await page.mouse.click(point.x, point.y);
        await page.keyboard.type("Q");
        await page.keyboard.press("Escape");
        await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(0);
        const want = typed ?? marked.replace("¦", "Q");
        const got = await page.evaluate(() => window.__canvasHarness!.source());
        expect.soft(got, name).toBe(doc(blocks.map((b, i) => (i === index ? want : b))));
        // Later cases go on from what was written, so each tells on its own.
        blocks.splice(0, blocks.length, ...got.slice(BEFORE.length + 2, -"\n\nClosing paragraph.\n".length).split("\n\n"));
      }
    });
  }
});

test("a click in a footnote of the rendered list puts the caret on the clicked character", async ({ page, baseURL }) => {
  await openCanvasHarness(page, baseURL!);
  await expect(page.locator("main.tq-app")).toHaveAttribute("data-ready", "true", { timeout: 30_000 });
  const doc = (note: string) => `Text with a note[^n] here.\n\n[^n]: ${note}\n`;
  await page.evaluate((t) => window.__canvasHarness!.load(t), doc("The *old* note words here."));
  await expect(page.locator('.tq-canvas .tq-block[data-kind="footnotes"]')).toBeVisible({ timeout: 30_000 });
  const point = await pointAfter(page, "note words", "note wo");
  await page.mouse.click(point.x, point.y);
  await page.keyboard.type("Q");
  await page.keyboard.press("Escape");
  await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(0);
  expect(await page.evaluate(() => window.__canvasHarness!.source())).toBe(doc("The *old* note woQrds here."));
});
