import { test, expect, type Page } from "@playwright/test";

// Saving a file from another system in the browser build at /app: lines the
// person did not touch keep their own breaks byte for byte, whatever mix the
// file has. Origin Private File System handles stand in for the pickers'.

const MIXED = "# Notes\r\n\r\nFirst paragraph here.\r\n\r\nSecond one\nwith a soft line.\n\r\n- item one\r\n- item two\r\n";

async function openApp(page: Page): Promise<void> {
  await page.goto("/app");
  await expect(page.locator("main#main .tq-dash-title")).toBeVisible({ timeout: 20_000 });
}

async function writeHandle(page: Page, name: string, text: string): Promise<void> {
  await page.evaluate(
    async ({ name, text }) => {
      const root = await navigator.storage.getDirectory();
      const handle = await root.getFileHandle(name, { create: true });
      const w = await handle.createWritable();
      await w.write(text);
      await w.close();
      const win = window as unknown as Record<string, unknown>;
      win.showOpenFilePicker = async () => [handle];
    },
    { name, text },
  );
}

async function bytesOf(page: Page, name: string): Promise<string> {
  return page.evaluate(async (name) => {
    const root = await navigator.storage.getDirectory();
    const file = await (await root.getFileHandle(name)).getFile();
    return new TextDecoder("utf-8", { ignoreBOM: true }).decode(await file.arrayBuffer());
  }, name);
}

async function save(page: Page, keys = "Control+s"): Promise<void> {
  const toasts = page.locator(".tq-toast", { hasText: "Saved" });
  const before = await toasts.count();
  await page.keyboard.press(keys);
  await expect(toasts).toHaveCount(before + 1);
}

async function typeAtEndOf(page: Page, line: number, text: string): Promise<void> {
  await page.locator(`.tq-canvas article > .tq-block[data-line="${line}"]`).click();
  await expect(page.locator(".tq-canvas .tq-edit")).toBeVisible();
  await page.keyboard.press("End");
  await page.keyboard.type(text);
  await page.keyboard.press("Escape");
  await expect(page.locator(".tq-canvas .tq-edit")).toHaveCount(0);
}

test.describe("line breaks through a save", () => {
  test.beforeEach(async ({ page }) => {
    await openApp(page);
    await page.evaluate(async () => {
      const root = await navigator.storage.getDirectory();
      for await (const name of (root as unknown as { keys(): AsyncIterable<string> }).keys()) await root.removeEntry(name);
    });
  });

  test("a one-word edit of a mixed file changes only that line; undo back to it writes the file as it was", async ({ page }) => {
    await writeHandle(page, "notes.md", MIXED);
    await page.locator("main#main").getByRole("button", { name: "Open file" }).click();
    await expect(page.locator(".tq-canvas h1")).toHaveText("Notes");

    await typeAtEndOf(page, 2, " Edited");
    await save(page);
    expect(await bytesOf(page, "notes.md")).toBe(MIXED.replace("First paragraph here.", "First paragraph here. Edited"));

    await page.keyboard.press("Control+z");
    await expect(page.locator('.tq-canvas .tq-block[data-line="2"]')).toHaveText("First paragraph here.");
    await save(page);
    expect(await bytesOf(page, "notes.md")).toBe(MIXED);
  });

  test("Save As keeps the breaks; a file changed by another program is reloaded with its own", async ({ page }) => {
    await writeHandle(page, "notes.md", MIXED);
    await page.locator("main#main").getByRole("button", { name: "Open file" }).click();
    await expect(page.locator(".tq-canvas h1")).toHaveText("Notes");
    await typeAtEndOf(page, 0, " Two");
    await page.evaluate(async () => {
      const root = await navigator.storage.getDirectory();
      const copy = await root.getFileHandle("copy.md", { create: true });
      (window as unknown as Record<string, unknown>).showSaveFilePicker = async () => copy;
    });
    await save(page, "Control+Shift+s");
    const renamed = MIXED.replace("# Notes", "# Notes Two");
    expect(await bytesOf(page, "copy.md")).toBe(renamed);
    expect(await bytesOf(page, "notes.md")).toBe(MIXED);

    // Another program rewrites the copy with lone CR breaks in one place.
    const theirs = "# Theirs\r\n\r\nOld Mac line\rnext\r\n";
    await page.evaluate(async (text) => {
      const handle = await (await navigator.storage.getDirectory()).getFileHandle("copy.md");
      const before = (await handle.getFile()).lastModified;
      // Until the file's time moves on from the save's.
      do {
        const w = await handle.createWritable();
        await w.write(text);
        await w.close();
      } while ((await handle.getFile()).lastModified === before);
      window.dispatchEvent(new Event("focus"));
    }, theirs);
    await expect(page.locator(".tq-canvas h1")).toHaveText("Theirs");
    await typeAtEndOf(page, 0, "!");
    await save(page);
    expect(await bytesOf(page, "copy.md")).toBe(theirs.replace("# Theirs", "# Theirs!"));
  });
});

// Bytes as numbers, so a test can say exactly what lies on disk.
const latin = (text: string) => Array.from(text, (c) => c.charCodeAt(0));
const utf16le = (text: string) => Array.from(text).flatMap((c) => [c.charCodeAt(0) & 0xff, c.charCodeAt(0) >> 8]);

async function writeBytes(page: Page, name: string, bytes: number[]): Promise<void> {
  await page.evaluate(
    async ({ name, bytes }) => {
      const root = await navigator.storage.getDirectory();
      const handle = await root.getFileHandle(name, { create: true });
      const w = await handle.createWritable();
      await w.write(new Uint8Array(bytes));
      await w.close();
      (window as unknown as Record<string, unknown>).showOpenFilePicker = async () => [handle];
    },
    { name, bytes },
  );
}

async function rawBytesOf(page: Page, name: string): Promise<number[]> {
  return page.evaluate(async (name) => {
    const file = await (await (await navigator.storage.getDirectory()).getFileHandle(name)).getFile();
    return Array.from(new Uint8Array(await file.arrayBuffer()));
  }, name);
}

test.describe("file bytes through a save", () => {
  test.beforeEach(async ({ page }) => {
    await openApp(page);
  });

  const cases: { what: string; bytes: number[]; edited: number[]; notice: boolean }[] = [
    {
      what: "a UTF-8 mark, Latin-1 and FF FE bytes",
      bytes: [0xef, 0xbb, 0xbf, ...latin("# Notes\r\n\r\ncaf\xe9 au lait\n\n\xff\xfe here\r\n\r\nEdit me.\n")],
      edited: [0xef, 0xbb, 0xbf, ...latin("# Notes\r\n\r\ncaf\xe9 au lait\n\n\xff\xfe here\r\n\r\nEdit me.!\n")],
      notice: true,
    },
    {
      what: "UTF-16LE with its mark",
      bytes: [0xff, 0xfe, ...utf16le("# Notes\r\n\r\nCaf\u00e9 \u20ac\r\n\r\nEdit me.\r\n")],
      edited: [0xff, 0xfe, ...utf16le("# Notes\r\n\r\nCaf\u00e9 \u20ac\r\n\r\nEdit me.!\r\n")],
      notice: false,
    },
  ];
  for (const c of cases) {
    test(`${c.what}: only the edited line changes`, async ({ page }) => {
      await writeBytes(page, "bytes.md", c.bytes);
      await page.locator("main#main").getByRole("button", { name: "Open file" }).click();
      await expect(page.locator(".tq-canvas h1")).toHaveText("Notes");
      await expect(page.locator(".tq-toast", { hasText: "is not UTF-8 text" })).toHaveCount(c.notice ? 1 : 0);
      await typeAtEndOf(page, c.notice ? 6 : 4, "!");
      await save(page);
      expect(await rawBytesOf(page, "bytes.md")).toEqual(c.edited);
    });
  }
});
