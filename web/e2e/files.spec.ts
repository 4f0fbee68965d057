import { test, expect, type Page } from "@playwright/test";
import { rolldown } from "rolldown";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { injectScript } from "./harness/inject";

// The browser branch of the file functions and the library, in real Chromium.
// Origin Private File System handles stand in for the ones the pickers give.

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
let harnessCode = "";

test.beforeAll(async () => {
  const bundle = await rolldown({
    input: path.join(web, "e2e/support/file-harness-entry.ts"),
    platform: "browser",
    resolve: { alias: { "@": web } },
    transform: { define: { "process.env.NODE_ENV": '"production"' } },
    logLevel: "silent",
  });
  const { output } = await bundle.generate({ format: "iife", codeSplitting: false });
  harnessCode = output[0].code;
  await bundle.close();
});

async function load(page: Page): Promise<void> {
  await page.goto("/app");
  await injectScript(page, "files.js", { code: harnessCode });
  await page.waitForFunction(() => !!window.__fileHarness);
  await page.evaluate(async () => {
    const root = await navigator.storage.getDirectory();
    for await (const name of (root as unknown as { keys(): AsyncIterable<string> }).keys()) {
      await root.removeEntry(name);
    }
  });
}

test.describe("browser file handles", () => {
  test.beforeEach(async ({ page }) => load(page));

  test("read decodes, write stores LF text without a mark, mtimes follow the file", async ({ page }) => {
    const result = await page.evaluate(async () => {
      const { bridge } = window.__fileHarness;
      const root = await navigator.storage.getDirectory();
      const handle = await root.getFileHandle("notes.md", { create: true });
      const w = await handle.createWritable();
      await w.write("\uFEFFa\r\nb\nc");
      await w.close();
      const read = await bridge.readHandle(handle);
      const written = await bridge.writeFile({ name: "notes.md", path: null, handle }, "x\ny\n");
      const file = await handle.getFile();
      const bytes = Array.from(new Uint8Array(await file.arrayBuffer()));
      const mtime = await bridge.fileMtime({ name: "notes.md", path: null, handle });
      const again = await bridge.rereadFile({ name: "notes.md", path: null, handle });
      return { read: { ...read, handle: null }, written, lastModified: file.lastModified, bytes, mtime, again: again?.text };
    });
    expect(result.read).toMatchObject({ name: "notes.md", path: null, text: "a\nb\nc", lineEnding: "crlf", bom: true });
    expect(typeof result.read.mtime).toBe("number");
    expect(result.written).toBe(result.lastModified);
    expect(result.mtime).toBe(result.lastModified);
    expect(result.bytes).toEqual([120, 10, 121, 10]);
    expect(result.again).toBe("x\ny\n");
  });

  test("pickers: a chosen handle is read, a cancelled picker answers null, no save picker means download", async ({ page }) => {
    const result = await page.evaluate(async () => {
      const { bridge } = window.__fileHarness;
      const root = await navigator.storage.getDirectory();
      const handle = await root.getFileHandle("picked.md", { create: true });
      const w = await handle.createWritable();
      await w.write("# Picked\n");
      await w.close();
      const win = window as unknown as Record<string, unknown>;
      let seenTypes: unknown = null;
      win.showOpenFilePicker = async (options: { types: unknown }) => {
        seenTypes = options.types;
        return [handle];
      };
      const chosen = await bridge.chooseFile();
      win.showOpenFilePicker = async () => {
        throw new DOMException("The user aborted a request.", "AbortError");
      };
      const cancelled = await bridge.chooseFile();
      win.showSaveFilePicker = async (options: { suggestedName: string }) =>
        root.getFileHandle(options.suggestedName, { create: true });
      const target = await bridge.chooseSaveTarget("report.v2");
      delete win.showSaveFilePicker;
      const download = await bridge.chooseSaveTarget("x");
      return {
        chosen: chosen && { name: chosen.name, text: chosen.text, hasHandle: chosen.handle != null },
        cancelled,
        seenTypes,
        target: target && target !== "download" ? { name: target.name, path: target.path } : target,
        download,
      };
    });
    expect(result.chosen).toEqual({ name: "picked.md", text: "# Picked\n", hasHandle: true });
    expect(result.cancelled).toBeNull();
    expect(result.seenTypes).toEqual([
      { description: "Markdown", accept: { "text/markdown": [".md", ".markdown", ".mdown", ".mkd", ".mdx", ".txt"] } },
    ]);
    expect(result.target).toEqual({ name: "report.v2.md", path: null });
    expect(result.download).toBe("download");
  });

  test("without pickers, a file input made for the call reads the chosen file", async ({ page }) => {
    const chooserSeen = page.waitForEvent("filechooser");
    const read = page.evaluate(async () => {
      const win = window as unknown as Record<string, unknown>;
      delete win.showOpenFilePicker;
      const file = await window.__fileHarness.bridge.chooseFile();
      return file && { name: file.name, text: file.text, bom: file.bom, lineEnding: file.lineEnding, path: file.path, handle: file.handle };
    });
    const chooser = await chooserSeen;
    expect(chooser.isMultiple()).toBe(false);
    const accept = await chooser.element().getAttribute("accept");
    expect(accept).toBe(".md,.markdown,.mdown,.mkd,.mdx,.txt,text/markdown,text/plain");
    await chooser.setFiles({ name: "dropped.md", mimeType: "text/markdown", buffer: Buffer.from("\uFEFF# Hi\r\n", "utf8") });
    expect(await read).toEqual({ name: "dropped.md", text: "# Hi\n", bom: true, lineEnding: "crlf", path: null, handle: null });
  });

  test("open, edit and save through a handle; a change by another program since the last look asks first", async ({ page }) => {
    const result = await page.evaluate(async () => {
      const { actions, store } = window.__fileHarness;
      const root = await navigator.storage.getDirectory();
      const handle = await root.getFileHandle("doc.md", { create: true });
      const w0 = await handle.createWritable();
      await w0.write("# Doc\n\nfirst\n");
      await w0.close();
      (window as unknown as Record<string, unknown>).showOpenFilePicker = async () => [handle];
      await actions.openFile();
      const opened = store.getDocState();
      store.docActions.edit("# Doc\n\nmine\n");
      const savedOk = await actions.saveDocument();
      const afterSave = await (await handle.getFile()).text();

      // Another program writes the file; the page has not looked since.
      await new Promise((r) => setTimeout(r, 20));
      const other = await root.getFileHandle("doc.md");
      const w1 = await other.createWritable();
      await w1.write("# Doc\n\ntheirs\n");
      await w1.close();
      store.docActions.edit("# Doc\n\nmine again\n");
      const questions: string[] = [];
      window.confirm = (message?: string) => {
        questions.push(String(message));
        return false;
      };
      const refused = await actions.saveDocument();
      const afterRefusal = await (await handle.getFile()).text();
      window.confirm = () => true;
      const overwritten = await actions.saveDocument();
      const final = await (await handle.getFile()).text();
      return {
        name: opened.name, source: opened.source, savedOk, afterSave, refused, afterRefusal, questions,
        overwritten, final, dirty: store.isDirty(),
      };
    });
    expect(result).toEqual({
      name: "doc.md",
      source: "# Doc\n\nfirst\n",
      savedOk: true,
      afterSave: "# Doc\n\nmine\n",
      refused: false,
      afterRefusal: "# Doc\n\ntheirs\n",
      questions: ["“doc.md on disk” has changes that are not saved. Discard them?"],
      overwritten: true,
      final: "# Doc\n\nmine again\n",
      dirty: false,
    });
  });
});

test.describe("library across two windows", () => {
  test("deleting a folder in one page frees the entries another page filed there", async ({ browser }) => {
    const context = await browser.newContext();
    const a = await context.newPage();
    const b = await context.newPage();
    await load(a);
    await load(b);
    await a.evaluate(() => window.__fileHarness.library.clearLibrary());
    const folderId = await a.evaluate(async () => (await window.__fileHarness.library.createFolder("Work")).id);
    await b.evaluate(async (folder) => {
      const { actions, library, store } = window.__fileHarness;
      await actions.newDocument(folder);
      store.docActions.edit("# From B\n\ntext");
      await library.syncLibraryEntry();
    }, folderId);
    const seen = await a.evaluate(async (folder) => {
      const { library } = window.__fileHarness;
      const before = library.getLibrarySnapshot().docs.length;
      await library.deleteFolder(folder);
      const snap = library.getLibrarySnapshot();
      return { before, docs: snap.docs.map((d) => ({ name: d.name, folder: d.folder })), folders: snap.folders.length };
    }, folderId);
    expect(seen).toEqual({ before: 0, docs: [{ name: "From B", folder: null }], folders: 0 });

    // A rename from a page holding an old copy keeps the other page's newer text.
    const texts = await b.evaluate(async () => {
      const { library, store } = window.__fileHarness;
      store.docActions.edit("# From B\n\nnewer text");
      await library.syncLibraryEntry();
      return store.getDocState().id;
    });
    const renamed = await a.evaluate(async (id) => {
      const { library } = window.__fileHarness;
      await library.renameEntry(id, "Renamed");
      return library.getLibrarySnapshot().docs.find((d) => d.id === id);
    }, texts);
    expect(renamed).toMatchObject({ name: "Renamed", text: "# From B\n\nnewer text" });
    await context.close();
  });
});
