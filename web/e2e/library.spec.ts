import { test, expect, type Page } from "@playwright/test";
import { storedNames } from "./support/library-db";

// The browser build's library screen at /app: pages by address fragment,
// the sample document, opening and dropping files, dialogs, the entry menu
// and paste to a new document.

interface SeedEntry {
  id: string;
  name: string;
  path?: string | null;
  text?: string | null;
  folder?: string | null;
  words?: number;
  updatedAt?: number;
}

async function seed(page: Page, docs: SeedEntry[], folders: { id: string; name: string }[] = []): Promise<void> {
  await page.evaluate(
    async ({ docs, folders }) => {
      const db: IDBDatabase = await new Promise((resolve, reject) => {
        const req = indexedDB.open("markdown-library", 1);
        req.onupgradeneeded = () => {
          const d = req.result;
          if (!d.objectStoreNames.contains("docs")) d.createObjectStore("docs", { keyPath: "id" });
          if (!d.objectStoreNames.contains("folders")) d.createObjectStore("folders", { keyPath: "id" });
        };
        req.onsuccess = () => resolve(req.result);
        req.onerror = () => reject(req.error);
      });
      const tx = db.transaction(["docs", "folders"], "readwrite");
      const now = Date.now();
      for (const d of docs) {
        const text = d.text ?? (d.path ? null : "# " + d.name + "\n\nSome words here.\n");
        tx.objectStore("docs").put({
          id: d.id, name: d.name, path: d.path ?? null, handle: null, text,
          preview: (text ?? "# " + d.name + "\n").slice(0, 1400), words: d.words ?? 3, folder: d.folder ?? null,
          createdAt: now, updatedAt: d.updatedAt ?? now,
        });
      }
      for (const f of folders) tx.objectStore("folders").put({ ...f, createdAt: now });
      await new Promise<void>((resolve, reject) => {
        tx.oncomplete = () => resolve();
        tx.onerror = () => reject(tx.error);
      });
      db.close();
    },
    { docs, folders },
  );
}

const main = (page: Page) => page.locator("main#main");
const heading = (page: Page) => main(page).getByRole("heading", { level: 1 });
const sidebar = (page: Page) => page.locator("aside.tq-dash-side");

// A full load every time (a bare fragment change would keep the page and
// its library snapshot from before the seeding).
async function openApp(page: Page, hash = ""): Promise<void> {
  await page.goto("about:blank");
  await page.goto("/app" + hash);
  await expect(page.locator("main#main .tq-dash-title")).toBeVisible({ timeout: 20_000 });
}

test.describe("library screen", () => {
  test("a fresh browser shows the overview with the empty library and its statistics", async ({ page }) => {
    await openApp(page);
    await expect(heading(page)).toHaveText("Overview");
    await expect(main(page).getByRole("heading", { name: "Your library is empty" })).toBeVisible();
    await expect(sidebar(page).locator(".tq-side-foot")).toContainText("In this browser · 0 documents");
    await expect(sidebar(page).getByText("Group documents by client or project.")).toBeVisible();
    await expect(sidebar(page).getByRole("button", { name: "Tolvane, overview" })).toBeVisible();
    const tiles = main(page).locator(".tq-dash-stat");
    await expect(tiles).toHaveCount(4);
    await expect(tiles.nth(0)).toContainText("0 files on disk · 0 drafts");
    await expect(tiles.nth(3)).toContainText("None yet");
    expect(await page.title()).toBe("Markdown reader and editor in your browser · Tolvane");
  });

  test("the sample report opens repaired on first look and is kept in the library", async ({ page }) => {
    await openApp(page);
    await page.getByRole("button", { name: "Open the sample report" }).click();
    const canvas = page.locator(".tq-canvas");
    await expect(canvas.locator("h1").first()).toHaveText("Northwind Q3 plan: shipping the self-serve tier");
    await expect(page.locator("[data-app-shell]")).toHaveCount(0);
    // The four planted faults are gone from what is shown.
    await expect(canvas).not.toContainText("【");
    await expect(canvas.locator("a", { hasText: "title link guide" })).toHaveAttribute(
      "href",
      "https://developers.google.com/search/docs/appearance/title-link",
    );
    await expect(canvas.locator("sup a", { hasText: /^\[?2\]?$/ })).toHaveCount(0);
    // The nested fence is one code block that shows the inner fence as text.
    await expect(canvas.locator("pre", { hasText: "```json" })).toHaveCount(1);
    // Tables, callouts, math and the task list render.
    await expect(canvas.locator("table")).toHaveCount(1);
    await expect(canvas.locator(".katex").first()).toBeVisible();
    await expect(canvas.locator("input[type=checkbox]")).toHaveCount(3);
    // The draft is written into the library a moment later and listed after a reload.
    await expect.poll(() => storedNames(page), { timeout: 15_000 }).toEqual(["northwind-q3-plan.md"]);
    await openApp(page);
    await expect(main(page).locator(".tq-entry-row")).toHaveCount(1);
    await expect(main(page).locator(".tq-entry-row")).toContainText("northwind-q3-plan.md");
    await expect(main(page).locator(".tq-entry-row")).toContainText("Kept in this library");
    await expect(main(page).locator(".tq-dash-stat").nth(0)).toContainText("0 files on disk · 1 draft");
  });

  test("Open file reads the picked file and lists it as a file on this computer", async ({ page }) => {
    await openApp(page);
    await page.evaluate(async () => {
      const root = await navigator.storage.getDirectory();
      const handle = await root.getFileHandle("notes.md", { create: true });
      const w = await handle.createWritable();
      await w.write("# Field notes\n\nRevenue rose 12% 【4†source】.\n");
      await w.close();
      (window as unknown as Record<string, unknown>).showOpenFilePicker = async () => [handle];
    });
    await main(page).getByRole("button", { name: "Open file" }).click();
    await expect(page.locator(".tq-canvas h1")).toHaveText("Field notes");
    await expect(page.locator(".tq-canvas p")).toHaveText("Revenue rose 12%.");
    // The entry is written once the repair is done, a moment after the document shows.
    await expect.poll(() => storedNames(page)).toEqual(["notes.md"]);
    await openApp(page);
    await expect(main(page).locator(".tq-entry-row")).toContainText("notes.md");
    await expect(main(page).locator(".tq-entry-row")).toContainText("File on this computer");
  });

  test("leaving with typed text in an open block of a file makes the browser ask", async ({ page }) => {
    await openApp(page);
    await page.evaluate(async () => {
      const root = await navigator.storage.getDirectory();
      const handle = await root.getFileHandle("leave.md", { create: true });
      const w = await handle.createWritable();
      await w.write("# Leave\n\nSome text.\n");
      await w.close();
      (window as unknown as Record<string, unknown>).showOpenFilePicker = async () => [handle];
    });
    await main(page).getByRole("button", { name: "Open file" }).click();
    const block = page.locator('.tq-canvas article > .tq-block[data-line="2"]');
    await block.click();
    await expect(page.locator(".tq-canvas .tq-edit")).toBeVisible();
    await page.keyboard.press("End");
    await page.keyboard.type(" more");
    const asked = new Promise<string>((resolve) =>
      page.once("dialog", (d) => {
        resolve(d.type());
        void d.accept();
      }),
    );
    await page.close({ runBeforeUnload: true });
    expect(await asked).toBe("beforeunload");
  });

  test("a file dropped on the window opens; further files of the drop are ignored", async ({ page }) => {
    await openApp(page);
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.items.add(new File(["# Dropped\n\nText.\n"], "dropped.md", { type: "text/markdown" }));
      data.items.add(new File(["# Second\n"], "second.md", { type: "text/markdown" }));
      const over = new DragEvent("dragover", { dataTransfer: data, bubbles: true, cancelable: true });
      window.dispatchEvent(over);
      if (!over.defaultPrevented) throw new Error("the drag was not accepted");
      window.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
    });
    await expect(page.locator(".tq-canvas h1")).toHaveText("Dropped");
  });

  test("address fragments choose the page, survive a reload and fall back sensibly", async ({ page }) => {
    await openApp(page);
    await seed(page, [{ id: "a", name: "Alpha" }], [{ id: "f1", name: "Clients" }]);
    for (const [hash, title, back] of [
      ["#documents/nope", "Documents", false],
      ["#documents/f1", "Clients", true],
      ["#settings/anything", "Settings", false],
      ["#bogus/f1", "Overview", false],
    ] as const) {
      await openApp(page, hash);
      await expect(heading(page)).toHaveText(title);
      await expect(main(page).getByRole("button", { name: "← All documents" })).toHaveCount(back ? 1 : 0);
    }
    await openApp(page);
    const historyBefore = await page.evaluate(() => history.length);
    await sidebar(page).getByRole("button", { name: /^Documents/ }).click();
    await expect(page).toHaveURL(/\/app#documents$/);
    await expect(sidebar(page).getByRole("button", { name: /^Documents/ })).toHaveAttribute("aria-current", "page");
    await sidebar(page).getByRole("button", { name: /^Clients/ }).click();
    await expect(page).toHaveURL(/\/app#documents\/f1$/);
    await page.reload();
    await expect(heading(page)).toHaveText("Clients");
    await sidebar(page).getByRole("button", { name: "Overview", exact: true }).click();
    await expect(page).toHaveURL(/\/app$/);
    await expect(heading(page)).toHaveText("Overview");
    // History was not grown by the navigation.
    expect(await page.evaluate(() => history.length)).toBe(historyBefore);
  });

  test("Ctrl+K goes to the search; a search that finds nothing says so and clears", async ({ page }) => {
    await openApp(page);
    await seed(page, [{ id: "a", name: "Alpha plan" }, { id: "b", name: "Beta" }]);
    await openApp(page);
    await page.keyboard.press("Control+k");
    await expect(heading(page)).toHaveText("Documents");
    await expect(page.locator("#library-search")).toBeFocused();
    await page.keyboard.type("zzz");
    await expect(main(page).getByRole("heading", { name: "Nothing matches “zzz”" })).toBeVisible();
    await main(page).getByRole("button", { name: "Clear the search" }).click();
    await expect(main(page).locator(".tq-card")).toHaveCount(2);
    await page.locator("#library-search").fill("  PLAN ");
    await expect(main(page).locator(".tq-card")).toHaveCount(1);
    await expect(main(page).getByRole("button", { name: "Open Alpha plan" })).toBeVisible();
  });

  test("folder dialogs: create, rename, delete keeps the documents", async ({ page }) => {
    await openApp(page);
    await seed(page, [{ id: "a", name: "Alpha" }]);
    await openApp(page);
    await sidebar(page).getByRole("button", { name: "New folder" }).click();
    const dialog = page.getByRole("dialog", { name: "New folder" });
    const create = dialog.getByRole("button", { name: "Create folder" });
    await expect(create).toBeDisabled();
    await expect(dialog.getByLabel("Name")).toBeFocused();
    await dialog.getByLabel("Name").fill("  Acme  ");
    await expect(create).toBeEnabled();
    await page.keyboard.press("Enter");
    await expect(dialog).toHaveCount(0);
    await expect(heading(page)).toHaveText("Acme");
    await expect(page).toHaveURL(/#documents\/[0-9a-f-]+$/);
    await expect(main(page).getByRole("heading", { name: "This folder is empty" })).toBeVisible();

    // Move the document into the folder from its menu.
    await main(page).getByRole("button", { name: "← All documents" }).click();
    await main(page).getByRole("button", { name: "Actions for Alpha" }).click();
    const menu = page.locator(".tq-menu");
    await menu.getByText("Acme", { exact: true }).click();
    await expect(page.locator(".tq-toast")).toContainText("Moved to Acme");
    await expect(main(page).locator(".tq-card")).toContainText("Acme");

    await sidebar(page).getByRole("button", { name: /^Acme/ }).click();
    await main(page).getByRole("button", { name: "Rename folder" }).click();
    const rename = page.getByRole("dialog", { name: "Rename folder" });
    await expect(rename.getByLabel("Name")).toHaveValue("Acme");
    await rename.getByLabel("Name").fill("Acme Ltd");
    await rename.getByRole("button", { name: "Rename" }).click();
    await expect(heading(page)).toHaveText("Acme Ltd");

    await main(page).getByRole("button", { name: "Delete folder" }).click();
    const del = page.getByRole("dialog", { name: "Delete the folder “Acme Ltd”?" });
    await expect(del).toContainText("The documents inside are kept and move back to All documents.");
    await expect(del.getByRole("button", { name: "Delete folder" })).toBeFocused();
    await del.getByRole("button", { name: "Delete folder" }).click();
    await expect(heading(page)).toHaveText("Documents");
    await expect(main(page).locator(".tq-card")).toHaveCount(1);
    await expect(sidebar(page).getByText("Group documents by client or project.")).toBeVisible();
  });

  test("entry menu: other folders only, then No folder; rename and remove dialogs by kind", async ({ page }) => {
    await openApp(page);
    await seed(
      page,
      [
        { id: "a", name: "On disk", path: "/home/ana/notes/on-disk.md", folder: "A" },
        { id: "b", name: "Draft", folder: "A" },
      ],
      [
        { id: "A", name: "Folder A" },
        { id: "B", name: "Folder B" },
        { id: "C", name: "Folder C" },
      ],
    );
    await openApp(page, "#documents/A");
    await main(page).getByRole("button", { name: "Actions for On disk" }).click();
    const labels = await page.locator(".tq-menu").locator(".tq-menu-item, .tq-menu-section").allInnerTexts();
    expect(labels.map((l) => l.trim())).toEqual([
      "Open", "Rename…", "Move to", "Folder B", "Folder C", "No folder", "New folder…", "Remove from library",
    ]);
    await page.locator(".tq-menu").getByText("Rename…").click();
    const rename = page.getByRole("dialog", { name: "Rename" });
    await expect(rename).toContainText("The file on disk keeps its name.");
    await rename.getByLabel("Name").fill("   ");
    await expect(rename.getByRole("button", { name: "Rename" })).toBeDisabled();
    await rename.getByLabel("Name").fill(" Renamed ");
    await rename.getByRole("button", { name: "Rename" }).click();
    await expect(main(page).getByRole("button", { name: "Open Renamed" })).toBeVisible();

    await main(page).getByRole("button", { name: "Actions for Renamed" }).click();
    await page.locator(".tq-menu").getByText("Remove from library").click();
    const remove = page.getByRole("dialog", { name: "Remove “Renamed” from the library?" });
    await expect(remove).toContainText("The file stays where it is on your computer.");
    await remove.getByRole("button", { name: "Cancel" }).click();
    await expect(main(page).locator(".tq-card")).toHaveCount(2);

    await main(page).getByRole("button", { name: "Actions for Draft" }).click();
    await page.locator(".tq-menu").getByText("Delete", { exact: true }).click();
    const del = page.getByRole("dialog", { name: "Delete “Draft”?" });
    await expect(del).toContainText("Deleting it cannot be undone.");
    await expect(del.getByRole("button", { name: "Delete" })).toBeFocused();
    await del.getByRole("button", { name: "Delete" }).click();
    await expect(main(page).locator(".tq-card")).toHaveCount(1);

    // The overview's row shortens the Linux home folder.
    await openApp(page);
    await expect(main(page).locator(".tq-entry-row")).toContainText("~/notes/on-disk.md");
  });

  test("a paste outside fields becomes a new document; a paste into the search field does not", async ({ page }) => {
    await openApp(page);
    await seed(page, [{ id: "a", name: "Alpha" }]);
    await openApp(page, "#documents");
    const paste = (text: string) =>
      page.evaluate((t) => {
        const data = new DataTransfer();
        data.setData("text/plain", t);
        (document.activeElement ?? document.body).dispatchEvent(
          new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }),
        );
      }, text);
    await page.locator("#library-search").focus();
    await paste("# Not a document");
    await expect(page.locator("[data-app-shell]")).toBeVisible();
    await page.locator("#library-search").blur();
    await paste("# Pasted plan\n\nFirst line.\n");
    await expect(page.locator(".tq-canvas h1")).toHaveText("Pasted plan");
  });
});

test.describe("site files", () => {
  test("Chromium reads the manifest without errors", async ({ page }) => {
    await page.goto("/app");
    const cdp = await page.context().newCDPSession(page);
    const answer = (await cdp.send("Page.getAppManifest")) as { url: string; errors: unknown[]; data?: string };
    expect(answer.url).toMatch(/\/manifest\.webmanifest$/);
    expect(answer.errors).toEqual([]);
    const data = JSON.parse(answer.data ?? "{}");
    expect(Object.keys(data)).toEqual([
      "name", "short_name", "description", "start_url", "display", "background_color", "theme_color", "icons",
    ]);
    expect(data).toMatchObject({ name: "Tolvane", short_name: "Tolvane", start_url: "/app", display: "standalone" });
    for (const icon of data.icons as { src: string; sizes: string }[]) {
      const res = await page.request.get(icon.src);
      expect(res.status()).toBe(200);
      expect(res.headers()["content-type"]).toBe("image/png");
    }
  });

  test("robots.txt lines and the sitemap read by an XML parser", async ({ page }) => {
    await page.goto("/app");
    const robots = await (await page.request.get("/robots.txt")).text();
    expect(robots.split("\n")).toEqual([
      "User-Agent: *", "Allow: /", "", "Host: https://tolvane.app", "Sitemap: https://tolvane.app/sitemap.xml", "",
    ]);
    const xml = await (await page.request.get("/sitemap.xml")).text();
    expect(xml.startsWith('<?xml version="1.0" encoding="UTF-8"?>')).toBe(true);
    const parsed = await page.evaluate((text) => {
      const doc = new DOMParser().parseFromString(text, "application/xml");
      if (doc.querySelector("parsererror")) return null;
      const root = doc.documentElement;
      return {
        root: root.localName,
        ns: root.namespaceURI,
        urls: Array.from(root.children).map((u) => Array.from(u.children).map((c) => [c.localName, c.textContent])),
      };
    }, xml);
    expect(parsed).toEqual({
      root: "urlset",
      ns: "http://www.sitemaps.org/schemas/sitemap/0.9",
      urls: [
        [["loc", "https://tolvane.app/"], ["changefreq", "weekly"], ["priority", "1"]],
        [["loc", "https://tolvane.app/guides/markdown-to-pdf-without-cut-off-tables"], ["changefreq", "yearly"], ["priority", "0.7"]],
        [["loc", "https://tolvane.app/app"], ["changefreq", "monthly"], ["priority", "0.8"]],
      ],
    });
  });

  test("page heads: canonical addresses, icons with a content hash, and noindex on the not-found page", async ({ page }) => {
    const head = async (path: string) => {
      await page.goto(path);
      return page.evaluate(() => ({
        canonical: document.querySelector('link[rel="canonical"]')?.getAttribute("href") ?? null,
        icon: document.querySelector('link[rel="icon"]')?.getAttribute("href") ?? null,
        robots: Array.from(document.querySelectorAll('meta[name="robots"]')).map((m) => m.getAttribute("content")),
        theme: document.querySelector('meta[name="theme-color"]')?.getAttribute("content"),
        manifest: document.querySelector('link[rel="manifest"]')?.getAttribute("href"),
        lang: document.documentElement.lang,
      }));
    };
    const landing = await head("/");
    expect(landing).toMatchObject({ canonical: "https://tolvane.app", theme: "#0a0a0a", manifest: "/manifest.webmanifest", lang: "en" });
    expect(landing.icon).toMatch(/^\/icon\.png\?[0-9a-f]{16}$/);
    expect((await head("/app")).canonical).toBe("https://tolvane.app/app");
    const missing = await head("/no-such-page");
    expect(missing.canonical).toBeNull();
    expect(missing.robots).toContain("noindex");
  });
});
