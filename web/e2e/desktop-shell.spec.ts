import { test, expect, type Page } from "@playwright/test";
import { installFakeHost, type FakeHostOptions } from "./support/fake-host";

// The desktop branch of the page's boot, in Chromium with a recording stand-in
// for the host's injected object: listeners before the pending path, window
// state reports, open-path, close requests and file drops.

const NOTES = "# Notes\n\nFirst paragraph.\n\nSecond paragraph.\n";

async function boot(page: Page, options: FakeHostOptions): Promise<void> {
  await page.addInitScript(installFakeHost, options);
  await page.goto("/app");
}

const calls = (page: Page) => page.evaluate(() => window.__fakeHost.calls);
const reports = async (page: Page) =>
  (await calls(page)).filter((c) => c[0] === "set_window_state").map((c) => c[1] as { path: string | null; dirty: boolean; blank: boolean });
const titles = async (page: Page) =>
  (await calls(page)).filter((c) => c[0] === "shell:window.set_title").map((c) => (c[1] as { title: string }).title);

test.describe("desktop boot", () => {
  test("a fresh window: listeners first, then the pending path; it reports the library screen", async ({ page }) => {
    await boot(page, {});
    await expect(page.locator("[data-app-shell]")).toBeVisible({ timeout: 20_000 });
    await expect.poll(() => reports(page)).toEqual([{ path: null, dirty: false, blank: true }]);
    expect(await titles(page)).toEqual(["Tolvane"]);
    const log = await calls(page);
    const at = (pred: (c: unknown[]) => boolean) => log.findIndex(pred);
    const pendingAt = at((c) => c[0] === "take_pending_path");
    for (const event of ["open-path", "window:close-requested", "window:file-drop"]) {
      const listenAt = at((c) => c[0] === "listen" && c[1] === event);
      expect(listenAt, event).toBeGreaterThanOrEqual(0);
      expect(listenAt, event).toBeLessThan(pendingAt);
    }
    // Menu commands act on the document the window starts with: the page
    // listens for them once that is settled (the host holds them till then).
    expect(at((c) => c[0] === "listen" && c[1] === "menu")).toBeGreaterThan(pendingAt);
    expect(pendingAt).toBeLessThan(at((c) => c[0] === "set_window_state"));
    // The desktop sidebar says where the library lives; a host that does not
    // say it lacks a title bar gets no drag strip over the page.
    await expect(page.locator(".tq-side-foot")).toContainText("On this computer · 0 documents");
    await expect(page.locator(".tq-dash-drag")).toHaveCount(0);
  });

  test("a window made for a file shows it and reports its path, clean, with its name as title", async ({ page }) => {
    await boot(page, { pending: "/home/tester/notes.md", files: { "/home/tester/notes.md": NOTES } });
    await expect(page.locator(".tq-canvas h1")).toHaveText("Notes", { timeout: 20_000 });
    await expect.poll(async () => (await reports(page)).at(-1)).toEqual({ path: "/home/tester/notes.md", dirty: false, blank: false });
    expect((await titles(page)).at(-1)).toBe("notes.md");
    await expect(page.locator(".tq-drag")).toHaveCount(0);
  });

  test("a window whose file the host read as the page started shows it without asking again", async ({ page }) => {
    await boot(page, { early: true, pending: "/home/tester/notes.md", files: { "/home/tester/notes.md": NOTES } });
    await expect(page.locator(".tq-canvas h1")).toHaveText("Notes", { timeout: 20_000 });
    await expect.poll(async () => (await reports(page)).at(-1)).toEqual({ path: "/home/tester/notes.md", dirty: false, blank: false });
    expect((await titles(page)).at(-1)).toBe("notes.md");
    const log = await calls(page);
    expect(log.filter((c) => c[0] === "take_pending_path" || c[0] === "read_file")).toEqual([]);
    // The library screen never came first; the window's state waited for the file.
    const marks = await page.evaluate(() => performance.getEntriesByType("mark").map((m) => m.name));
    expect(marks).toContain("tq-document-shown");
    expect(marks).not.toContain("tq-library-shown");
    expect(await reports(page)).toEqual([{ path: "/home/tester/notes.md", dirty: false, blank: false }]);
    // Listeners were all registered before the window said what it shows.
    const firstReport = log.findIndex((c) => c[0] === "set_window_state");
    for (const event of ["open-path", "window:close-requested", "window:file-drop"]) {
      const listenAt = log.findIndex((c) => c[0] === "listen" && c[1] === event);
      expect(listenAt, event).toBeGreaterThanOrEqual(0);
      expect(listenAt, event).toBeLessThan(firstReport);
    }
    await expect.poll(() => page.evaluate(() => window.__fakeHost.listening("menu"))).toBe(true);
  });

  const firstScreens = [
    { screen: "the library", mark: "tq-library-shown", options: {}, shown: "[data-app-shell]" },
    {
      screen: "a file's document",
      mark: "tq-document-shown",
      options: { early: true, pending: "/home/tester/notes.md", files: { "/home/tester/notes.md": "# Notes\n\nSome `code`.\n" } },
      shown: ".tq-canvas h1",
    },
  ];
  for (const { screen, mark, options, shown } of firstScreens) {
    test(`a window's first screen, ${screen}, is drawn in the app's own faces`, async ({ page }) => {
      // What the fonts are when each screen is put on the page, before that
      // frame is painted.
      await page.addInitScript(() => {
        const faces: Record<string, boolean[]> = ((window as unknown as { __faces: object }).__faces = {});
        const mark = performance.mark.bind(performance);
        performance.mark = ((name: string, options?: PerformanceMarkOptions) => {
          if (name.startsWith("tq-") && name.endsWith("-shown"))
            faces[name] = ['1em "Inter Variable"', '1em "Geist Variable"', '400 1em "IBM Plex Mono"'].map((face) =>
              document.fonts.check(face),
            );
          return mark(name, options);
        }) as typeof performance.mark;
      });
      await boot(page, options);
      await expect(page.locator(shown).first()).toBeVisible({ timeout: 20_000 });
      expect(await page.evaluate(() => (window as unknown as { __faces: object }).__faces)).toEqual({ [mark]: [true, true, true] });
    });
  }

  test("a window made for a file asks for its screen's scripts before the application's own code has finished running", async ({ page }) => {
    // Each script the page adds, and whether the app's code had run by then.
    await page.addInitScript(() => {
      const added: boolean[] = ((window as unknown as { __added: boolean[] }).__added = []);
      const append = Node.prototype.appendChild;
      Node.prototype.appendChild = function <T extends Node>(this: Node, child: T): T {
        if (child instanceof HTMLScriptElement && child.src) added.push(performance.getEntriesByName("tq-app-code").length > 0);
        return append.call(this, child) as T;
      };
    });
    await boot(page, { early: true, pending: "/home/tester/notes.md", files: { "/home/tester/notes.md": NOTES } });
    await expect(page.locator(".tq-canvas h1")).toHaveText("Notes", { timeout: 20_000 });
    const added = await page.evaluate(() => (window as unknown as { __added: boolean[] }).__added);
    expect(added.length).toBeGreaterThan(0);
    expect(added[0]).toBe(false);
  });

  test("a file the host could not read early fails as a read of the page's own would, on the library", async ({ page }) => {
    await boot(page, { early: true, pending: "/home/tester/gone.md", files: {} });
    await expect(page.locator("[data-app-shell]")).toBeVisible({ timeout: 20_000 });
    await expect(page.getByRole("status")).toContainText("Something went wrong.");
    await expect.poll(() => reports(page)).toEqual([{ path: null, dirty: false, blank: true }]);
  });

  test("open-path sent right after the first blank report is not lost", async ({ page }) => {
    await boot(page, { openOnFirstBlankReport: "/home/tester/notes.md", files: { "/home/tester/notes.md": NOTES } });
    await expect(page.locator(".tq-canvas h1")).toHaveText("Notes", { timeout: 20_000 });
    const log = await calls(page);
    expect(log.find((c) => c[0] === "delivered open-path")).toEqual(["delivered open-path", true]);
  });

  test("typing in an open block counts as unsaved at once; closing asks, Cancel keeps, Discard destroys", async ({ page }) => {
    await boot(page, { pending: "/home/tester/notes.md", files: { "/home/tester/notes.md": NOTES } });
    const block = page.locator('.tq-canvas article > .tq-block[data-line="2"]');
    await expect(block).toBeVisible({ timeout: 20_000 });
    await block.click();
    await expect(page.locator(".tq-canvas .tq-edit")).toBeVisible();
    await page.keyboard.press("End");
    await page.keyboard.type(" typed");
    // Not committed yet, and still reported dirty.
    await expect.poll(async () => (await reports(page)).at(-1)?.dirty).toBe(true);

    await page.evaluate(() => window.__fakeHost.deliver("window:close-requested", null));
    await expect.poll(async () => (await calls(page)).filter((c) => c[0] === "shell:dialog.confirm").length).toBe(1);
    const log = await calls(page);
    expect(log.some((c) => c[0] === "shell:window.destroy")).toBe(false);
    const question = log.find((c) => c[0] === "shell:dialog.confirm")?.[1] as { message: string; okLabel: string };
    expect(question.message).toBe("“notes.md” has changes that are not saved. Discard them?");
    // The block was committed before the question: the text is in the document.
    await expect(page.locator(".tq-canvas")).toContainText("First paragraph. typed");

    await page.evaluate(() => {
      window.__fakeHost.state.confirm = true;
      window.__fakeHost.deliver("window:close-requested", null);
    });
    await expect.poll(async () => (await calls(page)).some((c) => c[0] === "shell:window.destroy")).toBe(true);
  });

  test("closing a draft writes it into the library first, then destroys the window without a question", async ({ page }) => {
    await boot(page, {});
    await expect(page.locator("[data-app-shell]")).toBeVisible({ timeout: 20_000 });
    await page.getByRole("button", { name: "New document" }).first().click();
    const canvas = page.locator(".tq-canvas");
    await expect(canvas).toBeVisible();
    await canvas.click();
    await expect(page.locator(".tq-canvas .tq-edit")).toBeVisible();
    await page.keyboard.type("Unsaved thought");
    await page.evaluate(() => window.__fakeHost.deliver("window:close-requested", null));
    await expect.poll(async () => (await calls(page)).some((c) => c[0] === "shell:window.destroy")).toBe(true);
    expect((await calls(page)).some((c) => c[0] === "shell:dialog.confirm")).toBe(false);
    const stored = await page.evaluate(
      () =>
        new Promise<string[]>((resolve, reject) => {
          const req = indexedDB.open("markdown-library", 1);
          req.onsuccess = () => {
            const all = req.result.transaction("docs").objectStore("docs").getAll();
            all.onsuccess = () => resolve((all.result as { text: string | null }[]).map((d) => d.text ?? ""));
            all.onerror = () => reject(all.error);
          };
          req.onerror = () => reject(req.error);
        }),
    );
    expect(stored.some((t) => t.includes("Unsaved thought"))).toBe(true);
  });

  test("a dropped file opens here on the library screen and in another window while a document is shown", async ({ page }) => {
    await boot(page, { files: { "/home/tester/a.md": "# A\n", "/home/tester/b.md": "# B\n" } });
    await expect(page.locator("[data-app-shell]")).toBeVisible({ timeout: 20_000 });
    await page.evaluate(() => window.__fakeHost.deliver("window:file-drop", { paths: ["/home/tester/a.md", "/home/tester/b.md"] }));
    await expect(page.locator(".tq-canvas h1")).toHaveText("A");
    await page.evaluate(() => window.__fakeHost.deliver("window:file-drop", { paths: ["/home/tester/b.md"] }));
    await expect
      .poll(async () => (await calls(page)).filter((c) => c[0] === "open_window"))
      .toEqual([["open_window", { path: "/home/tester/b.md", fresh: false }]]);
    await expect(page.locator(".tq-canvas h1")).toHaveText("A");
  });

  test("a menu event runs the command map", async ({ page }) => {
    await boot(page, { pending: "/home/tester/notes.md", files: { "/home/tester/notes.md": NOTES } });
    await expect(page.locator(".tq-canvas h1")).toHaveText("Notes", { timeout: 20_000 });
    await page.evaluate(() => window.__fakeHost.deliver("menu", "toggle-source"));
    await expect(page.getByRole("textbox", { name: "Markdown source" }).locator(".cm-line")).toHaveText(NOTES.split("\n"));
    await expect
      .poll(async () => (await calls(page)).filter((c) => c[0] === "emit" && c[1] === "menu-state").map((c) => String(c[2])).at(-1))
      .toContain("on=toggle-source");
  });
});

// A window with a title bar of its own (Linux) gets no strip for moving it;
// one whose title bar lies over the page (the Mac) gets the strip above the
// document. Either way the top of the view takes clicks: the ↩ of a footnote,
// which a jump to the note brings to the very top, goes back to its reference.
test.describe("the window's drag strip", () => {
  const FOOTNOTED = [
    "# Notes",
    "",
    "A claim that needs a source.[^1]",
    "",
    // Long enough that the claim's part of the page is not drawn while the note is read.
    ...Array.from({ length: 400 }, (_, i) => `Paragraph ${i + 1} between the claim and its note.\n`),
    "[^1]: The source.",
    "",
  ].join("\n");
  for (const [platform, strip] of [["linux", false], ["darwin", true]] as const) {
    test(`on ${platform}: ${strip ? "a strip above the document" : "no strip"}, and the top of the view takes clicks`, async ({ page }) => {
      await boot(page, { platform, pending: "/home/tester/notes.md", files: { "/home/tester/notes.md": FOOTNOTED } });
      await expect(page.locator(".tq-canvas h1")).toHaveText("Notes", { timeout: 20_000 });
      await expect(page.locator(".tq-drag[data-drag-region]")).toHaveCount(strip ? 1 : 0);
      const canvas = (await page.locator(".tq-canvas").boundingBox())!;
      if (strip) {
        const bar = (await page.locator(".tq-drag").boundingBox())!;
        expect(bar.height).toBe(28);
        expect(canvas.y).toBeGreaterThanOrEqual(bar.y + bar.height);
      } else {
        expect(canvas.y).toBe(0);
      }
      const ref = page.locator(".tq-canvas .footnote-ref a");
      await ref.click();
      const back = page.locator(".tq-canvas .footnote-backref");
      // The jump brings the note to the top of the view.
      await expect.poll(async () => Math.round((await back.boundingBox())?.y ?? -1)).toBeLessThan(canvas.y + 28);
      await expect.poll(async () => (await back.boundingBox())!.y).toBeGreaterThanOrEqual(canvas.y);
      const box = (await back.boundingBox())!;
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      // Back at the claim: its reference is in view again.
      await expect.poll(async () => {
        const r = await ref.boundingBox();
        return r !== null && r.y >= canvas.y - 1 && r.y + r.height <= canvas.y + canvas.height;
      }).toBe(true);
    });
  }
});

