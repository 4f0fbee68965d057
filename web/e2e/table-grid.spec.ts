import { test, expect, type Page } from "@playwright/test";
import { execFileSync } from "node:child_process";
import { buildCanvasHarness, openCanvasHarness } from "./harness/canvas.mjs";

// The table grid editor on the canvas, driven with the real pointer and keys.
// After each change the block's Markdown is compared byte for byte with the
// expected table and read back by pandoc as a table of the expected shape.

test.describe.configure({ timeout: 120_000 });

const TABLE = ["| Name  | Qty |", "| ----- | --: |", "| Apple |   3 |", "| Pear  |  10 |"];
const DOC = ["# Tables", "", "Intro.", "", ...TABLE, "", "After."].join("\n");
const START = 4; // first line of the table

const harness = <T>(page: Page, fn: string): Promise<T> => page.evaluate(`window.__canvasHarness.${fn}`) as Promise<T>;

test.beforeAll(async () => {
  test.setTimeout(180_000);
  await buildCanvasHarness();
});

async function open(page: Page, baseURL: string | undefined, doc = DOC) {
  await openCanvasHarness(page, baseURL!);
  await expect(page.locator("main.tq-app")).toHaveAttribute("data-ready", "true", { timeout: 30_000 });
  await page.evaluate((t) => window.__canvasHarness!.load(t), doc);
  await expect(page.locator('.tq-canvas .tq-block[data-kind="table"]')).toBeVisible({ timeout: 30_000 });
}

const grid = (page: Page) => page.locator('.tq-edit[data-kind="table"]');
const cell = (page: Page, row: number, column: number) => grid(page).locator(`[data-row="${row}"][data-column="${column}"]`);
const rendered = (page: Page) => page.locator('.tq-canvas article > .tq-block[data-kind="table"]:not(.tq-edit)');

/** Opens the grid by clicking the rendered cell holding `text`. */
async function openAt(page: Page, text: string) {
  await rendered(page).getByText(text, { exact: true }).click();
  await expect(grid(page).locator("[data-active] .cm-content")).toBeFocused();
}

/** Closes the grid (Escape twice: the selection first) and answers the table's lines. */
async function tableAfter(page: Page, start = START): Promise<string> {
  await page.keyboard.press("Escape");
  if (await grid(page).count()) await page.keyboard.press("Escape");
  await expect(grid(page)).toHaveCount(0);
  const lines = (await harness<string>(page, "source()")).split("\n");
  const end = lines.indexOf("", start);
  return lines.slice(start, end < 0 ? undefined : end).join("\n");
}

/** Rows and columns pandoc reads from a Markdown table. */
function pandocShape(markdown: string): [number, number] {
  const json = JSON.parse(execFileSync("pandoc", ["-f", "gfm", "-t", "json"], { input: markdown }).toString());
  const table = json.blocks.find((b: { t: string }) => b.t === "Table");
  if (!table) throw new Error("pandoc read no table from:\n" + markdown);
  const [, , colspecs, head, bodies] = table.c;
  const bodyRows = bodies.reduce((n: number, b: unknown[]) => n + (b[3] as unknown[]).length, 0);
  return [head[1].length + bodyRows, colspecs.length];
}

async function expectTable(page: Page, lines: string[], start = START) {
  const got = await tableAfter(page, start);
  expect(got).toBe(lines.join("\n"));
  expect(pandocShape(got)).toEqual([lines.length - 1, lines[0].split(" | ").length]);
}

test.describe("table grid editor", () => {
  test.beforeEach(async ({ page, baseURL }) => open(page, baseURL));

  test("typing in a cell, Tab and Enter move on and grow the table", async ({ page }) => {
    await openAt(page, "Apple");
    await expect(cell(page, 1, 0)).toHaveAttribute("data-active", "");
    await expect(grid(page).locator("[data-active]")).toHaveCount(1);
    // Every other cell shows rendered HTML, not an editor.
    await expect(grid(page).locator(".cm-editor")).toHaveCount(1);
    await page.keyboard.press("End");
    await page.keyboard.type("s");
    await page.keyboard.press("Tab"); // Qty of Apple, selected whole
    await page.keyboard.type("30");
    await page.keyboard.press("Enter"); // Qty of Pear
    await page.keyboard.press("Tab"); // last cell: a new row, first cell
    await page.keyboard.type("Plum **ripe**");
    await page.keyboard.press("Enter"); // last row: a new row, same column
    await page.keyboard.type("Fig");
    await expect(cell(page, 3, 0)).toContainText("ripe");
    await expect(cell(page, 3, 0).locator("strong")).toHaveText("ripe");
    await expectTable(page, [
      "| Name          | Qty |",
      "| ------------- | --: |",
      "| Apples        |  30 |",
      "| Pear          |  10 |",
      "| Plum **ripe** |     |",
      "| Fig           |     |",
    ]);
  });

  test("the cell renders live and its format bar formats the selection", async ({ page }) => {
    await openAt(page, "Apple");
    await page.keyboard.press("End");
    await page.keyboard.press("Shift+Home");
    await grid(page).getByRole("toolbar", { name: "Format" }).getByRole("button", { name: "Bold" }).click();
    // The marks are hidden while the caret is away from them.
    await page.keyboard.press("Tab");
    await expect(cell(page, 1, 0).locator("strong")).toHaveText("Apple");
    await expectTable(page, ["| Name      | Qty |", "| --------- | --: |", "| **Apple** |   3 |", "| Pear      |  10 |"]);
  });

  test("toolbar adds a row and a column and aligns the column", async ({ page }) => {
    await openAt(page, "Pear");
    const tools = page.getByRole("toolbar", { name: "Table" });
    await tools.getByRole("button", { name: "Row" }).click();
    await page.keyboard.type("Kiwi");
    await tools.getByRole("button", { name: "Column" }).click();
    await page.keyboard.type("New");
    await tools.getByRole("button", { name: "Align centre" }).click();
    await expect(tools.getByRole("button", { name: "Align centre" })).toHaveAttribute("aria-pressed", "true");
    await expectTable(page, [
      "| Name  |     | Qty |",
      "| ----- | :-: | --: |",
      "| Apple |     |   3 |",
      "| Pear  |     |  10 |",
      "| Kiwi  | New |     |",
    ]);
  });

  test("context menu inserts, moves and deletes rows and columns", async ({ page }) => {
    await openAt(page, "Apple");
    const menu = (name: string) => page.getByRole("menuitem", { name });
    await cell(page, 2, 0).click({ button: "right" });
    await menu("Move row up").click();
    await cell(page, 0, 1).click({ button: "right" });
    await menu("Insert column left").click();
    await page.keyboard.type("Kind");
    await cell(page, 0, 0).click({ button: "right" });
    await expect(menu("Delete row")).toBeDisabled();
    await expect(menu("Move row down")).toBeDisabled();
    await menu("Insert row above").click(); // from the header: just below it
    await cell(page, 3, 2).click({ button: "right" });
    await menu("Delete column").click();
    await expectTable(page, [
      "| Name  | Kind |",
      "| ----- | ---- |",
      "|       |      |",
      "| Pear  |      |",
      "| Apple |      |",
    ]);
  });

  test("keys add, move, select and delete rows and columns", async ({ page }) => {
    await openAt(page, "Apple");
    await page.keyboard.press("Control+Enter"); // row below, its cell active
    await page.keyboard.type("Lime");
    await page.keyboard.press("Alt+ArrowUp"); // above Apple
    await page.keyboard.press("Alt+ArrowRight"); // Name becomes the second column
    await page.keyboard.press("Control+l"); // the whole row
    await expect(grid(page).locator("[data-selected]")).toHaveCount(2);
    await page.keyboard.press("Backspace"); // empties the selected cells
    await page.keyboard.press("Escape"); // clears the selection, grid stays open
    await expect(grid(page)).toHaveCount(1);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Shift+Control+Backspace"); // deletes Apple's row
    await expectTable(page, [
      "| Qty | Name |",
      "| --: | ---- |",
      "|     |      |",
      "|  10 | Pear |",
    ]);
  });

  test("dragging grips moves rows and columns; a click on a grip selects", async ({ page }) => {
    await openAt(page, "10");
    const dragGrip = async (axis: "row" | "column", to: { x: number; y: number }) => {
      const box = (await grid(page).locator(`.tq-grip[data-axis="${axis}"]`).boundingBox())!;
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width / 2 + 2, box.y + box.height / 2 + 2);
      await page.mouse.move(to.x, to.y, { steps: 4 });
      await expect(grid(page).locator(".tq-drop")).toHaveCount(1);
      await expect(grid(page)).toHaveAttribute("data-dragging", "");
      await page.mouse.up();
    };
    // Row 2 (Pear) dragged above row 1.
    const apple = (await cell(page, 1, 0).boundingBox())!;
    await dragGrip("row", { x: apple.x + 4, y: apple.y + 2 });
    await expect(cell(page, 1, 1)).toHaveAttribute("data-active", "");
    // Column 2 (Qty) dragged left of column 1.
    await cell(page, 1, 1).hover();
    const name = (await cell(page, 0, 0).boundingBox())!;
    await dragGrip("column", { x: name.x + 2, y: name.y + 4 });
    await expect(cell(page, 1, 0)).toHaveAttribute("data-active", "");
    // A click on the row grip selects the row.
    await cell(page, 1, 0).hover();
    await grid(page).locator('.tq-grip[data-axis="row"]').click();
    await expect(grid(page).locator("[data-selected]")).toHaveCount(2);
    await expectTable(page, ["| Qty | Name  |", "| --: | ----- |", "|  10 | Pear  |", "|   3 | Apple |"]);
  });

  test("undo and redo in the grid, then through to the document, one step per key", async ({ page }) => {
    // One document change before the grid opens.
    await page.locator('.tq-canvas article > .tq-block[data-line="2"]').click();
    await page.keyboard.press("End");
    await page.keyboard.type("!");
    await page.keyboard.press("Escape");
    expect(await harness<number>(page, "undoDepth()")).toBe(1);

    await openAt(page, "Pear");
    await page.keyboard.press("End");
    await page.keyboard.type("s!");
    await page.keyboard.press("Control+Enter");
    await page.keyboard.type("x");
    await page.keyboard.press("Control+z"); // the cell's own typing
    await page.keyboard.press("Control+z"); // the new row, from the grid's history
    await expect(grid(page).locator("tbody tr")).toHaveCount(2);
    await expect(cell(page, 2, 0)).toHaveText("Pears!");
    // Leave the cell and come back: the whole visit's typing is one step.
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Control+z");
    await expect(cell(page, 2, 0)).toHaveText("Pear");
    await page.keyboard.press("Control+Shift+Z");
    await expect(cell(page, 2, 0)).toHaveText("Pears!");
    await page.keyboard.press("Control+z");
    await expect(cell(page, 2, 0)).toHaveText("Pear");
    // The grid did not touch the document's history.
    expect(await harness<number>(page, "undoDepth()")).toBe(1);
    // Nothing left in the grid: the same key closes it and undoes the document once.
    await page.keyboard.press("Control+z");
    await expect(grid(page)).toHaveCount(0);
    expect(await harness<string>(page, "source()")).toBe(DOC);
    expect(await harness<number>(page, "undoDepth()")).toBe(0);
  });
});

test.describe("table grid clipboard and size", () => {
  test.beforeEach(async ({ page, context, baseURL }) => {
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: baseURL! });
    await open(page, baseURL);
  });

  /** Puts flavours on the system clipboard, then pastes with the real key. */
  async function paste(page: Page, flavours: Record<string, string>) {
    await page.evaluate(async (f) => {
      const item: Record<string, Blob> = {};
      for (const [type, text] of Object.entries(f)) item[type] = new Blob([text], { type });
      await navigator.clipboard.write([new ClipboardItem(item)]);
    }, flavours);
    await page.keyboard.press("Control+v");
  }

  test("a pasted pipe table grows the grid and is selected", async ({ page }) => {
    await openAt(page, "10");
    await paste(page, { "text/plain": "| x | y |\n|---|---|\n| 1 | 2 |\n" });
    await expect(grid(page).locator("[data-selected]")).toHaveCount(4);
    await expectTable(page, [
      "| Name  | Qty |     |",
      "| ----- | --: | --- |",
      "| Apple |   3 |     |",
      "| Pear  |   x | y   |",
      "|       |   1 | 2   |",
    ]);
  });

  test("a pasted HTML table keeps merged cells in their columns", async ({ page }) => {
    await openAt(page, "Apple");
    await paste(page, {
      "text/html": '<table><tr><td colspan="2">wide</td><td>c</td></tr><tr><td>a<br>b</td><td>m</td><td>n</td></tr></table>',
      "text/plain": "wide\tc\na b\tm\tn",
    });
    await expectTable(page, [
      "| Name   | Qty |     |",
      "| ------ | --: | --- |",
      "| wide   |     | c   |",
      "| a<br>b |   m | n   |",
    ]);
  });

  test("pasted tab-separated text fills cells; one word goes into the cell", async ({ page }) => {
    await openAt(page, "Pear");
    await paste(page, { "text/plain": 'k1\tv1\nk2\t"q""x"\nk3\tv3\n' });
    await page.keyboard.press("Escape"); // the selection
    await page.keyboard.press("End");
    await paste(page, { "text/plain": "plain" });
    await expectTable(page, [
      "| Name    | Qty |",
      "| ------- | --: |",
      "| Apple   |   3 |",
      "| k1plain |  v1 |",
      '| k2      | q"x |',
      "| k3      |  v3 |",
    ]);
  });

  test("selected cells copy as a table of their own and cut empties them", async ({ page }) => {
    await openAt(page, "Apple");
    await cell(page, 2, 1).click({ modifiers: ["Shift"] });
    await expect(grid(page).locator("[data-selected]")).toHaveCount(4);
    await page.keyboard.press("Control+x");
    const copied = await page.evaluate(async () => {
      const [item] = await navigator.clipboard.read();
      const text = async (type: string) => (item.types.includes(type) ? (await item.getType(type)).text() : "");
      return { plain: await text("text/plain"), html: await text("text/html") };
    });
    expect(copied.plain).toBe(["| Apple |   3 |", "| ----- | --: |", "| Pear  |  10 |"].join("\n"));
    expect(copied.html).toContain("<table");
    await expectTable(page, ["| Name | Qty |", "| ---- | --: |", "|      |     |", "|      |     |"]);
  });

  test("sweeping the pointer over cells selects them; Backspace empties them", async ({ page }) => {
    await openAt(page, "Apple");
    const from = (await cell(page, 1, 1).boundingBox())!;
    const to = (await cell(page, 2, 0).boundingBox())!;
    await page.mouse.move(from.x + 5, from.y + 5);
    await page.mouse.down();
    await page.mouse.move(to.x + 5, to.y + 5, { steps: 5 });
    await page.mouse.up();
    await expect(grid(page).locator("[data-selected]")).toHaveCount(4);
    await page.keyboard.press("Backspace");
    await expectTable(page, ["| Name | Qty |", "| ---- | --: |", "|      |     |", "|      |     |"]);
  });

  test("Copy table puts the aligned table on the clipboard; Delete table removes the block", async ({ page }) => {
    await openAt(page, "Apple");
    await cell(page, 1, 0).click({ button: "right" });
    await page.getByRole("menuitem", { name: "Copy table" }).click();
    await expect(page.getByText("Table copied. Paste it into Teams, Word or a sheet.")).toBeVisible();
    const plain = await page.evaluate(async () => (await (await navigator.clipboard.read())[0].getType("text/plain")).text());
    expect(plain).toBe(TABLE.join("\n"));
    await cell(page, 1, 0).click({ button: "right" });
    await page.getByRole("menuitem", { name: "Delete table" }).click();
    await expect(grid(page)).toHaveCount(0);
    expect(await harness<string>(page, "source()")).toBe("# Tables\n\nIntro.\n\nAfter.");
  });

  test("the size picker resizes the table and warns of lost cells", async ({ page }) => {
    await openAt(page, "Apple");
    await page.getByRole("toolbar", { name: "Table" }).getByRole("button", { name: "Table size" }).click();
    const picker = page.getByRole("dialog", { name: "Resize table" });
    await expect(picker).toBeVisible();
    await page.keyboard.type("3");
    await page.keyboard.press("Tab");
    await page.keyboard.type("2");
    await expect(picker).toContainText("2 filled cells will be removed");
    await page.keyboard.press("Enter");
    await expect(picker).toHaveCount(0);
    await expectTable(page, ["| Name  | Qty |     |", "| ----- | --: | --- |", "| Apple |   3 |     |"]);
  });

  test("Shift+Enter writes a break; Ctrl+E selects the cell's text", async ({ page }) => {
    await openAt(page, "Apple");
    await page.keyboard.press("End");
    await page.keyboard.press("Shift+Enter");
    await page.keyboard.type("red");
    await page.keyboard.press("Tab");
    await page.keyboard.press("End");
    await page.keyboard.press("Control+e");
    await page.keyboard.type("4");
    await expectTable(page, [
      "| Name         | Qty |",
      "| ------------ | --: |",
      "| Apple<br>red |   4 |",
      "| Pear         |  10 |",
    ]);
  });
});

test.describe("table grid on a large table", () => {
  const pad = (n: number) => String(n).padStart(3, "0");
  const line = (cells: string[]) => `| ${cells.join(" | ")} |`;
  const body = (i: number) => [`a${pad(i)}`, `b${pad(i)}`, `c${pad(i)}`];
  const lines = (rows: string[][]) => [line(["Col1", "Col2", "Col3"]), line(["----", "----", "----"]), ...rows.map(line)];
  const rows = Array.from({ length: 100 }, (_, k) => body(k + 1));
  const doc = ["# Big", "", ...lines(rows), "", "After."].join("\n");

  test.beforeEach(async ({ page, baseURL }) => open(page, baseURL, doc));

  test("keeps the rows near the view and edits, moves and undoes like a small one", async ({ page }) => {
    await rendered(page).getByText("a050", { exact: true }).click();
    await expect(cell(page, 50, 0)).toHaveAttribute("data-active", "");
    // Only the rows near the view are in the page.
    expect(await grid(page).locator("tbody tr:not([data-spacer])").count()).toBeLessThan(60);
    await page.keyboard.press("Control+e");
    await page.keyboard.type("zzzz");
    await page.keyboard.press("Tab");
    await page.keyboard.type("yyyy");
    await page.keyboard.press("Enter");
    await page.keyboard.type("xxxx");
    // Row 51 dragged above row 50, then undone from the grid's history.
    await cell(page, 51, 0).hover();
    const grip = (await grid(page).locator('.tq-grip[data-axis="row"]').boundingBox())!;
    const target = (await cell(page, 50, 0).boundingBox())!;
    await page.mouse.move(grip.x + grip.width / 2, grip.y + grip.height / 2);
    await page.mouse.down();
    await page.mouse.move(grip.x + 4, grip.y + 6);
    await page.mouse.move(target.x + 4, target.y + 2, { steps: 4 });
    await page.mouse.up();
    await expect(cell(page, 50, 1)).toHaveText("xxxx");
    await page.keyboard.press("Control+z");
    await expect(cell(page, 50, 1)).toHaveText("yyyy");
    // Far rows come into the page when scrolled to.
    await page.locator(".tq-canvas").evaluate((el) => el.scrollBy(0, 100_000));
    await expect(cell(page, 100, 2)).toHaveText("c100");
    const want = rows.map((r, k) => (k === 49 ? ["zzzz", "yyyy", "c050"] : k === 50 ? ["a051", "xxxx", "c051"] : r));
    await expectTable(page, lines(want), 2);
  });
});
