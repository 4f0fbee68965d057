import { test, expect, type Page } from "@playwright/test";
import { buildCanvasHarness, openCanvasHarness } from "./harness/canvas.mjs";

// Block editing on the canvas: open a block by clicking it, type, leave; only
// that block's lines change and each commit is one undo step.

// Each test loads the whole application bundle; leave room on a busy machine.
test.describe.configure({ timeout: 120_000 });

const harness = <T>(page: Page, fn: string): Promise<T> =>
  page.evaluate(`window.__canvasHarness.${fn}`) as Promise<T>;

test.beforeAll(async () => {
  test.setTimeout(180_000); // bundling on a busy machine
  await buildCanvasHarness();
});

async function open(page: Page, { baseURL }: { baseURL?: string }) {
  await openCanvasHarness(page, baseURL!);
  // The first load parses the whole bundle; slow on a busy machine.
  await expect(page.locator("main.tq-app")).toHaveAttribute("data-ready", "true", { timeout: 30_000 });
  await expect(page.locator(".tq-canvas .tq-block").first()).toBeVisible({ timeout: 30_000 });
}

const block = (page: Page, line: number) => page.locator(`.tq-canvas article > .tq-block:not(.tq-edit)[data-line="${line}"]`);
const editor = (page: Page) => page.locator(".tq-canvas .tq-edit");
const replaceLine = (source: string, index: number, text: string) =>
  source
    .split("\n")
    .map((l, i) => (i === index ? text : l))
    .join("\n");

test.describe("canvas block editing", () => {
  test.beforeEach(async ({ page, baseURL }) => open(page, { baseURL }));

  test("click a block, type, Escape: only that block's lines change, one undo step", async ({ page }) => {
    const before = await harness<string>(page, "source()");
    const depth = await harness<number>(page, "undoDepth()");
    await block(page, 4).click();
    await expect(editor(page)).toHaveAttribute("data-line", "4");
    await expect(block(page, 4)).toHaveCount(0);
    await page.keyboard.press("Control+End");
    await page.keyboard.type(" Edited");
    // Typing never writes to the store.
    expect(await harness<string>(page, "source()")).toBe(before);
    await page.keyboard.press("Escape");
    await expect(editor(page)).toHaveCount(0);
    const after = await harness<string>(page, "source()");
    expect(after).toBe(replaceLine(before, 5, "with two lines. Edited"));
    expect(await harness<number>(page, "undoDepth()")).toBe(depth + 1);
    await expect(block(page, 4)).toContainText("Edited");
  });

  test("opening and leaving without typing writes nothing, even odd markers and trailing spaces", async ({ page }) => {
    const before = await harness<string>(page, "source()");
    for (const line of [2, 7]) {
      await block(page, line).click();
      await expect(editor(page)).toBeVisible();
      await page.keyboard.press("Escape");
      await expect(editor(page)).toHaveCount(0);
    }
    expect(await harness<string>(page, "source()")).toBe(before);
    expect(await harness<number>(page, "undoDepth()")).toBe(0);
  });

  test("clicking another block commits the first and opens the second in one press", async ({ page }) => {
    const before = await harness<string>(page, "source()");
    await block(page, 2).click();
    await page.keyboard.press("Control+End");
    // Enter starts a new paragraph in the prose editor: two more lines.
    await page.keyboard.type("\nadded line");
    // Line count above the next block grows: it must still open.
    await block(page, 18).click();
    await expect(editor(page)).toHaveAttribute("data-line", "20");
    await expect(editor(page)).toContainText("Last paragraph.");
    expect(await harness<string>(page, "source()")).toBe(replaceLine(before, 2, "First paragraph   \n\nadded line"));
    expect(await harness<number>(page, "undoDepth()")).toBe(1);
    // Clicking the page outside every block leaves the second unchanged.
    await page.mouse.click(5, 5);
    await expect(editor(page)).toHaveCount(0);
    expect(await harness<number>(page, "undoDepth()")).toBe(1);
  });

  test("leaving by clicking elsewhere commits", async ({ page }) => {
    const before = await harness<string>(page, "source()");
    await block(page, 0).click();
    await page.keyboard.press("Control+End");
    await page.keyboard.type(" again");
    await page.mouse.click(5, 5);
    await expect(editor(page)).toHaveCount(0);
    expect(await harness<string>(page, "source()")).toBe(replaceLine(before, 0, "# Harness again"));
    expect(await harness<number>(page, "undoDepth()")).toBe(1);
  });

  test("undo in a fresh editor closes it and undoes the document; inside typing first", async ({ page }) => {
    const original = await harness<string>(page, "source()");
    await block(page, 0).click();
    await page.keyboard.press("Control+End");
    await page.keyboard.type("!");
    await page.keyboard.press("Escape");
    const edited = await harness<string>(page, "source()");
    expect(edited).not.toBe(original);

    await block(page, 18).click();
    await page.keyboard.type("x");
    await page.keyboard.press("Control+z");
    await expect(editor(page)).toBeVisible();
    expect(await harness<string>(page, "source()")).toBe(edited);
    await page.keyboard.press("Control+z");
    await expect(editor(page)).toHaveCount(0);
    expect(await harness<string>(page, "source()")).toBe(original);

    await block(page, 18).click();
    await page.keyboard.press("Control+Shift+Z");
    await expect(editor(page)).toHaveCount(0);
    expect(await harness<string>(page, "source()")).toBe(edited);
  });

  test("a document command writes back the open block first", async ({ page }) => {
    const before = await harness<string>(page, "source()");
    await block(page, 18).click();
    await page.keyboard.press("Control+End");
    await page.keyboard.type("!");
    await harness(page, "commitActive()");
    await expect(editor(page)).toHaveCount(0);
    expect(await harness<string>(page, "source()")).toBe(replaceLine(before, 18, "Last paragraph.!"));
    await harness(page, "commitActive()");
    expect(await harness<number>(page, "undoDepth()")).toBe(1);
  });

  test("a task box toggles its own task line, not the n-th line", async ({ page }) => {
    const before = await harness<string>(page, "source()");
    await block(page, 10).locator("input.task-list-item-checkbox").nth(1).click();
    await expect(editor(page)).toHaveCount(0);
    expect(await harness<string>(page, "source()")).toBe(replaceLine(before, 12, "- [ ] two"));
  });

  test("arrows leave at the edges; a two-line block moves inside first", async ({ page }) => {
    await block(page, 4).click();
    await page.keyboard.press("Control+Home");
    await page.keyboard.press("ArrowDown");
    await expect(editor(page)).toHaveAttribute("data-line", "4");
    await page.keyboard.press("ArrowDown");
    await expect(editor(page)).toHaveAttribute("data-line", "7");
    await page.keyboard.press("ArrowUp");
    await expect(editor(page)).toHaveAttribute("data-line", "4");
    // On the first block, ArrowUp keeps the caret in the prose editor.
    await page.keyboard.press("Escape");
    await block(page, 0).click();
    await page.keyboard.press("Control+Home");
    await page.keyboard.press("ArrowUp");
    await expect(editor(page)).toHaveAttribute("data-line", "0");
  });

  test("a click below the last block inserts a paragraph at the end", async ({ page }) => {
    const before = await harness<string>(page, "source()");
    const box = await page.locator(".tq-canvas").boundingBox();
    const last = await block(page, 18).boundingBox();
    expect(box && last).toBeTruthy();
    const y = Math.min(box!.y + box!.height - 4, last!.y + last!.height + 30);
    await page.mouse.click(last!.x + 10, y);
    await expect(editor(page)).toBeVisible();
    await page.keyboard.type("Hi");
    await page.keyboard.press("Escape");
    expect(await harness<string>(page, "source()")).toBe(before + "\n\nHi");
  });

  test("Backspace at the start of a paragraph joins it to the previous one", async ({ page }) => {
    const before = await harness<string>(page, "source()");
    await block(page, 4).click();
    await page.keyboard.press("Control+Home");
    await page.keyboard.press("Backspace");
    await expect(editor(page)).toHaveAttribute("data-line", "2");
    await page.keyboard.type("|");
    await page.keyboard.press("Escape");
    const lines = before.split("\n");
    lines.splice(2, 4, "First paragraph   |Second paragraph", "with two lines.");
    expect(await harness<string>(page, "source()")).toBe(lines.join("\n"));
    expect(await harness<number>(page, "undoDepth()")).toBe(2);
  });

  test("read-only closes the editor and opens nothing", async ({ page }) => {
    await block(page, 2).click();
    await expect(editor(page)).toBeVisible();
    await harness(page, "readonly(true)");
    await expect(editor(page)).toHaveCount(0);
    await block(page, 2).click();
    await expect(editor(page)).toHaveCount(0);
    await harness(page, "readonly(false)");
  });
});

test.describe("canvas edges, focus and front matter", () => {
  test.beforeEach(async ({ page, baseURL }) => open(page, { baseURL }));

  const load = async (page: Page, text: string) => {
    await page.evaluate((t) => window.__canvasHarness!.load(t), text);
    await expect(page.locator(".tq-canvas .tq-block").first()).toBeVisible();
  };

  test("a click puts the caret on the clicked character", async ({ page }) => {
    await load(page, "Alpha beta gamma");
    const word = block(page, 0).locator("p");
    const box = (await word.boundingBox())!;
    await page.mouse.click(box.x + 1, box.y + box.height / 2);
    await page.keyboard.type("X");
    await page.keyboard.press("Escape");
    expect(await harness<string>(page, "source()")).toBe("XAlpha beta gamma");
  });

  test("a paragraph joined into the list above is edited with the whole list, its later items in view", async ({ page }) => {
    await load(page, "- one\n\nPara\n\n- two\n- three\n\nAfter");
    await block(page, 2).click();
    await page.keyboard.press("Control+Home");
    await page.keyboard.press("Backspace");
    // The paragraph now continues the first item, and the items after it join
    // the same list: the editor holds them all, and nothing of it is hidden.
    await expect(editor(page)).toHaveAttribute("data-line", "0");
    await expect(editor(page)).toContainText("two");
    await expect(editor(page)).toContainText("three");
    await expect(block(page, 5)).toContainText("After");
    await page.keyboard.type("|");
    await page.keyboard.press("Escape");
    expect(await harness<string>(page, "source()")).toBe("- one|Para\n\n- two\n- three\n\nAfter");
  });

  test("moving the focus out of the editor commits it", async ({ page }) => {
    await load(page, "One\n\nTwo");
    await page.evaluate(() => document.body.appendChild(document.createElement("input")));
    await block(page, 2).click();
    await page.keyboard.press("Control+End");
    await page.keyboard.type("!");
    // Tab indents list items in the prose editor; the focus moves another way.
    await page.locator("body > input").focus();
    await expect(editor(page)).toHaveCount(0);
    expect(await harness<string>(page, "source()")).toBe("One\n\nTwo!");
  });

  test("ArrowUp in a code editor on the first block opens an empty paragraph above it", async ({ page }) => {
    await load(page, "```\ncode\n```\n\nText");
    await block(page, 0).click();
    await page.keyboard.press("Control+Home");
    await page.keyboard.press("ArrowUp");
    await expect(editor(page)).toHaveAttribute("data-line", "0");
    await expect(editor(page)).not.toContainText("code");
    await page.keyboard.type("Above");
    await page.keyboard.press("Escape");
    expect(await harness<string>(page, "source()")).toBe("Above\n\n```\ncode\n```\n\nText");
  });

  test("Mod-Enter in a code editor commits and opens a paragraph below", async ({ page }) => {
    await load(page, "```\ncode\n```\n\nText");
    await block(page, 0).click();
    await page.keyboard.press("Control+Enter");
    await page.keyboard.type("Below");
    await page.keyboard.press("Escape");
    expect(await harness<string>(page, "source()")).toBe("```\ncode\n```\n\nBelow\n\nText");
  });

  test("insertions never land above front matter", async ({ page }) => {
    const text = "---\ntitle: T\n---\n\nBody";
    await load(page, text);
    // ArrowUp at the top of the front matter keeps the caret there.
    await block(page, 0).click();
    await page.keyboard.press("Control+Home");
    await page.keyboard.press("ArrowUp");
    await expect(editor(page)).toHaveAttribute("data-line", "0");
    await page.keyboard.press("Escape");
    // A click in the space above the first block inserts after the front matter.
    await page.evaluate(() => {
      const article = document.querySelector(".tq-canvas article") as HTMLElement;
      article.style.paddingTop = "60px";
    });
    const moved = (await block(page, 0).boundingBox())!;
    await page.mouse.click(moved.x + 10, moved.y - 30);
    await expect(editor(page)).toBeVisible();
    await page.keyboard.type("Intro");
    await page.keyboard.press("Escape");
    expect(await harness<string>(page, "source()")).toBe("---\ntitle: T\n---\n\nIntro\n\nBody");
  });

  test("a focus request with edit opens the block; without edit it flashes", async ({ page }) => {
    await load(page, "One\n\nTwo\n\nThree");
    // Line 3 is the blank line after "Two": the next block is the target.
    await page.evaluate(() => window.__canvasHarness!.focus(3, true));
    await expect(editor(page)).toHaveAttribute("data-line", "4");
    await expect(editor(page).locator(".cm-content")).toBeFocused();
    await page.keyboard.press("Escape");
    await expect(editor(page)).toHaveCount(0);
    await page.evaluate(() => window.__canvasHarness!.focus(99, false));
    await expect(block(page, 4)).toHaveAttribute("data-flash", "");
    await expect(block(page, 4)).not.toHaveAttribute("data-flash", "", { timeout: 3000 });
  });

  test("a block deleted whole takes one following blank line with it", async ({ page }) => {
    await load(page, "A\n\nB\n\nC");
    await block(page, 2).click();
    await page.keyboard.press("Control+a");
    await page.keyboard.press("Delete");
    await page.keyboard.press("Escape");
    expect(await harness<string>(page, "source()")).toBe("A\n\nC");
  });

  test("an image that fails to load is marked broken and says it could not be loaded", async ({ page }) => {
    // The network refuses, as on a machine that is offline: the page cannot
    // tell that from a missing file, so it claims neither.
    await page.route("**/no-such-image.png", (route) => route.abort("internetdisconnected"));
    await load(page, "![x](/no-such-image.png)");
    await expect(block(page, 0).locator("img")).toHaveAttribute("data-broken", "");
    await expect(block(page, 0).locator(".md-blocked")).toHaveText(/^Image could not be loaded/);
    await expect(block(page, 0).locator(".md-blocked")).not.toContainText("not found");
  });
});

test.describe("canvas links, footnotes and the empty document", () => {
  test.beforeEach(async ({ page, baseURL }) => open(page, { baseURL }));

  const load = async (page: Page, text: string) => {
    await page.evaluate((t) => window.__canvasHarness!.load(t), text);
  };

  test("clicking a link previews it and opens no editor; an in-page link scrolls", async ({ page }) => {
    await load(page, "See [the site](https://example.com/page) and [below](#end).\n\n## End");
    await page.evaluate(() => {
      const w = window as unknown as { __opened: string[] };
      w.__opened = [];
      window.open = ((url: string) => {
        w.__opened.push(String(url));
        return null;
      }) as typeof window.open;
    });
    await block(page, 0).locator('a[href^="https"]').click();
    await expect(editor(page)).toHaveCount(0);
    expect(await page.evaluate(() => (window as unknown as { __opened: string[] }).__opened)).toEqual([
      "https://example.com/page",
    ]);
    await block(page, 0).locator('a[href="#end"]').click();
    await expect(editor(page)).toHaveCount(0);
    expect(page.url()).not.toContain("#end");
  });

  test("a paragraph that is only an address shows a link card; Edit link opens its line", async ({ page }) => {
    // No metadata: the card falls back to the address.
    await page.route("**/api/link-preview?**", (route) => route.fulfill({ json: null }));
    await load(page, "Intro\n\n<https://example.com/post>\n\nAfter.");
    const card = block(page, 2).locator("p > a.tq-embed");
    await expect(card).toHaveAttribute("href", "https://example.com/post");
    await expect(card.locator("b")).toHaveText("https://example.com/post");
    await page.evaluate(() => {
      const w = window as unknown as { __opened: string[] };
      w.__opened = [];
      window.open = ((url: string) => {
        w.__opened.push(String(url));
        return null;
      }) as typeof window.open;
    });
    await card.click();
    await expect(editor(page)).toHaveCount(0);
    expect(await page.evaluate(() => (window as unknown as { __opened: string[] }).__opened)).toEqual([
      "https://example.com/post",
    ]);
    await block(page, 2).getByRole("button", { name: "Edit link" }).click();
    await expect(page.locator(".tq-canvas article > .tq-edit")).toHaveAttribute("data-line", "2");
    await expect(page.getByRole("textbox", { name: "Link address" })).toHaveValue("https://example.com/post");
    await page.keyboard.press("Escape");
    await expect(block(page, 2).locator("a.tq-embed")).toBeVisible();
  });

  test("a footnote in the rendered list opens its definition line alone", async ({ page }) => {
    await load(page, "Text with a note.[^a]\n\n[^a]: The note.\n\nAfter.");
    const notes = page.locator('.tq-canvas article > .tq-block[data-kind="footnotes"]');
    await expect(notes).toHaveAttribute("data-readonly", "");
    await notes.locator("li.footnote-item").first().click();
    await expect(editor(page)).toHaveAttribute("data-line", "2");
    // Edited in place: the definition's text, not its raw line.
    await expect(editor(page).locator(".cm-content")).toHaveText("The note.");
    await page.keyboard.press("Control+End");
    await page.keyboard.type(" More.");
    await page.keyboard.press("Escape");
    expect(await harness<string>(page, "source()")).toBe("Text with a note.[^a]\n\n[^a]: The note. More.\n\nAfter.");
  });

  test("an empty document shows the hint and a click starts writing", async ({ page }) => {
    await load(page, "");
    const hint = page.getByText("Click to start writing, or paste Markdown.");
    await expect(hint).toBeVisible();
    await hint.click();
    await expect(editor(page)).toBeVisible();
    await page.keyboard.type("# New");
    await page.keyboard.press("Escape");
    expect(await harness<string>(page, "source()")).toBe("# New\n");
  });
});

test.describe("reading: code labels and list numbers", () => {
  test.beforeEach(async ({ page, baseURL }) => open(page, { baseURL }));

  test("a code block's language label stays clear of a long first line", async ({ page }) => {
    const long = "const total = rows.map((row) => row.weight * row.count).reduce((a, b) => a + b, 0); // a long first line";
    await page.evaluate((t) => window.__canvasHarness!.load(t), "```javascript\n" + long + "\nshort();\n```\n");
    const pre = page.locator(".tq-canvas pre.md-code[data-lang]");
    await expect(pre).toBeVisible();
    const overlap = await pre.evaluate((el) => {
      const label = getComputedStyle(el, "::before");
      const box = el.getBoundingClientRect();
      const top = box.top + el.clientTop + parseFloat(label.top);
      const bottom = top + parseFloat(label.height);
      const code = el.querySelector("code")!;
      const range = document.createRange();
      range.setStart(code.firstChild!, 0);
      range.setEnd(code.firstChild!, 1);
      const firstLine = range.getBoundingClientRect();
      return { labelBottom: bottom, lineTop: firstLine.top, labelHeight: parseFloat(label.height) };
    });
    expect(overlap.labelHeight).toBeGreaterThan(0);
    expect(overlap.labelBottom).toBeLessThanOrEqual(overlap.lineTop);
  });

  test("ordered-list numbers of two and three digits fit inside the list's indent", async ({ page }) => {
    const items = (n: number, start = 1) => Array.from({ length: n }, (_, i) => `${start + i}. item ${start + i}`).join("\n");
    await page.evaluate((t) => window.__canvasHarness!.load(t), `${items(3)}\n\ntext\n\n${items(12)}\n\ntext\n\n${items(3, 998)}\n`);
    const lists = page.locator(".tq-canvas ol");
    await expect(lists).toHaveCount(3);
    const room = await lists.evaluateAll((ols) =>
      ols.map((ol) => {
        const items = Array.from(ol.children) as HTMLElement[];
        const last = items[items.length - 1];
        // The marker as it is drawn: the last number, its dot and the space after it.
        const probe = document.createElement("span");
        const style = getComputedStyle(last, "::marker");
        probe.style.cssText = `position:absolute;white-space:pre;font:${getComputedStyle(last).font};font-variant-numeric:${style.fontVariantNumeric}`;
        const start = Number(ol.getAttribute("start") ?? 1);
        probe.textContent = `${start + items.length - 1}. `;
        document.body.append(probe);
        const width = probe.getBoundingClientRect().width;
        probe.remove();
        const block = ol.closest(".tq-block")!.getBoundingClientRect();
        return { width, room: last.getBoundingClientRect().left - block.left };
      }),
    );
    for (const { width, room: space } of room) expect(width).toBeLessThanOrEqual(space);
  });
});
