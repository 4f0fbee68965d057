import "fake-indexeddb/auto";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("@/check/repair", () => ({ repairDocument: (t: string) => t }));
vi.mock("@/render/reading", () => ({ getSettings: () => ({ lineEnding: "lf" }), remoteImagesDefault: () => false }));
const toasts: Array<[string, string]> = [];
vi.mock("@/core/toast", () => ({
  toast: (message: string, tone = "ok") => toasts.push([message, tone]),
  toastError: () => toasts.push(["Something went wrong.", "error"]),
}));

import { draftTitle, previewStats } from "../store";

type Library = typeof import("../store");
type Store = typeof import("@/core/store");
type Slots = typeof import("@/core/action-slots");
interface Window { lib: Library; store: Store; slots: Slots }

/** A fresh module graph: one page of one window, sharing the one database. */
async function openWindow(): Promise<Window> {
  vi.resetModules();
  const lib = await import("../store");
  const store = await import("@/core/store");
  const slots = await import("@/core/action-slots");
  return { lib, store, slots };
}

function file(path: string, text = "# Doc\n\nbody") {
  return { name: path.split("/").pop()!, path, handle: null, mtime: 1, text, lineEnding: "lf" as const, bom: false };
}

beforeEach(() => {
  vi.stubGlobal("indexedDB", new IDBFactory());
  toasts.length = 0;
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe("pure parts", () => {
  it("previewStats keeps 1400 units and counts words of the trimmed text", () => {
    expect(previewStats("a".repeat(2000)).preview.length).toBe(1400);
    expect(previewStats(" \n\t ")).toEqual({ preview: " \n\t ", words: 0 });
    expect(previewStats("  one two\n\nthree  ").words).toBe(3);
  });

  it.each([
    ["## The **Q3** plan\n\ntext", "The Q3 plan"],
    ["# Learn C#", "Learn C#"],
    ["# Title ##", "Title"],
    ["# Title #  ", "Title"],
    ["#  _[Link](x)_ `code`", "Link(x) code"],
    ["```\n# not a heading\n```\n## Real", "Real"],
    ["~~~~md\n# inside\n~~~\n# still inside\n~~~~\n# After", "After"],
    ["#### Deep\n", ""],
    ["#No space\n", ""],
    ["# ###\n# Second", ""],
    ["text only", ""],
  ])("draftTitle(%j) = %j", (text, title) => {
    expect(draftTitle(text)).toBe(title);
  });

  it("draftTitle cuts to 70 units and never splits a surrogate pair", () => {
    expect(draftTitle("# " + "x".repeat(100))).toBe("x".repeat(70));
    const title = draftTitle("# " + "x".repeat(69) + "😀 tail");
    expect(title).toBe("x".repeat(69));
    expect(title.length).toBe(69);
  });
});

describe("syncLibraryEntry", () => {
  it("an empty new draft is not listed; once it has text it is, named from its heading", async () => {
    const w = await openWindow();
    w.store.docActions.create("", "Untitled", "d1");
    expect(await w.lib.syncLibraryEntry()).toBe(true);
    expect(w.lib.getLibrarySnapshot().docs).toEqual([]);
    w.store.docActions.edit("## The **Q3** plan\n\nSome words here.");
    await w.lib.syncLibraryEntry();
    const [entry] = w.lib.getLibrarySnapshot().docs;
    expect(entry).toMatchObject({
      id: "d1", name: "The Q3 plan", path: null, handle: null, text: "## The **Q3** plan\n\nSome words here.",
      words: 7, folder: null,
    });
    expect(w.store.getDocState().name).toBe("The Q3 plan");
    expect(Object.keys(entry)).toEqual(["id", "name", "path", "handle", "text", "preview", "words", "folder", "createdAt", "updatedAt"]);
  });

  it("a new entry goes into the remembered folder; an existing entry keeps its folder and createdAt", async () => {
    const w = await openWindow();
    w.slots.setNextDocFolder("f1");
    w.store.docActions.open(file("/home/u/a.md"), "a");
    await w.lib.syncLibraryEntry();
    const first = w.lib.getLibrarySnapshot().docs[0];
    expect(first).toMatchObject({ folder: "f1", text: null, path: "/home/u/a.md" });
    w.slots.setNextDocFolder("f2");
    w.store.docActions.edit("# Doc\n\nbody and more");
    await new Promise((r) => setTimeout(r, 5));
    await w.lib.syncLibraryEntry();
    const second = w.lib.getLibrarySnapshot().docs[0];
    expect(second).toMatchObject({ folder: "f1", createdAt: first.createdAt, words: 5, text: null });
    expect(second.updatedAt).toBeGreaterThanOrEqual(first.updatedAt);
  });

  it("one path never has two entries, even when two windows list it before seeing each other", async () => {
    const a = await openWindow();
    a.slots.setNextDocFolder("work");
    a.store.docActions.open(file("/home/u/same.md"), "id-a");
    await a.lib.syncLibraryEntry();
    const b = await openWindow();
    b.store.docActions.open(file("/home/u/same.md"), "id-b");
    await b.lib.syncLibraryEntry();
    const docs = b.lib.getLibrarySnapshot().docs;
    expect(docs).toHaveLength(1);
    expect(docs[0]).toMatchObject({ id: "id-b", folder: "work" });
    expect(await b.lib.findEntryByPath("/home/u/same.md")).toMatchObject({ id: "id-b" });
  });

  it("a draft whose write fails is reported once and counts as unsaved until a write succeeds", async () => {
    const w = await openWindow();
    w.store.docActions.create("draft text", "Untitled", "d");
    const real = indexedDB;
    vi.stubGlobal("indexedDB", { open: () => { throw new Error("quota"); } });
    expect(await w.lib.syncLibraryEntry()).toBe(false);
    expect(await w.lib.syncLibraryEntry()).toBe(false);
    expect(w.store.isDirty()).toBe(true);
    expect(toasts).toEqual([[w.lib.DRAFT_NOT_STORED, "error"]]);
    vi.stubGlobal("indexedDB", real);
    expect(await w.lib.syncLibraryEntry()).toBe(true);
    expect(w.store.isDirty()).toBe(false);
  });

  it("a file-backed document's failed write stays quiet", async () => {
    const w = await openWindow();
    w.store.docActions.open(file("/home/u/q.md"), "q");
    vi.stubGlobal("indexedDB", { open: () => { throw new Error("gone"); } });
    expect(await w.lib.syncLibraryEntry()).toBe(false);
    expect(toasts).toEqual([]);
    expect(w.store.isDirty()).toBe(false);
  });
});

describe("operations across two windows", () => {
  it("renaming with a stale snapshot keeps the other window's newer draft text", async () => {
    const b = await openWindow();
    b.store.docActions.create("version 1", "Notes", "n");
    await b.lib.syncLibraryEntry();
    const a = await openWindow();
    await a.lib.reloadLibrary();
    const before = a.lib.getLibrarySnapshot().docs[0];
    b.store.docActions.edit("version 2");
    await b.lib.syncLibraryEntry();
    expect(await a.lib.renameEntry("n", "Renamed")).toBe(true);
    const after = a.lib.getLibrarySnapshot().docs[0];
    expect(after).toMatchObject({ name: "Renamed", text: "version 2" });
    expect(await a.lib.moveEntry("n", "f")).toBe(true);
    expect(a.lib.getLibrarySnapshot().docs[0]).toMatchObject({ folder: "f", text: "version 2" });
    // Rename and move leave the place in the recent list alone.
    expect(a.lib.getLibrarySnapshot().docs[0].updatedAt).toBeGreaterThanOrEqual(before.updatedAt);
    expect(a.lib.getLibrarySnapshot().docs[0].updatedAt).toBe(after.updatedAt);
    expect(await a.lib.renameEntry("missing", "x")).toBe(false);
  });

  it("deleting a folder takes every entry out of it, also those this window never saw", async () => {
    const a = await openWindow();
    const folder = await a.lib.createFolder("Work");
    const b = await openWindow();
    b.slots.setNextDocFolder(folder.id);
    b.store.docActions.create("from b", "B doc", "b1");
    await b.lib.syncLibraryEntry();
    expect(a.lib.getLibrarySnapshot().docs).toEqual([]); // a has not read since
    await a.lib.deleteFolder(folder.id);
    expect(a.lib.getLibrarySnapshot().folders).toEqual([]);
    expect(a.lib.getLibrarySnapshot().docs).toMatchObject([{ id: "b1", folder: null, text: "from b" }]);
  });

  it("folders sort by name; clearing removes every entry and folder", async () => {
    const w = await openWindow();
    await w.lib.createFolder("beta");
    const alpha = await w.lib.createFolder("Alpha");
    expect(w.lib.getLibrarySnapshot().folders.map((f) => f.name)).toEqual(["Alpha", "beta"]);
    expect(await w.lib.renameFolder(alpha.id, "zeta")).toBe(true);
    expect(w.lib.getLibrarySnapshot().folders.map((f) => f.name)).toEqual(["beta", "zeta"]);
    w.store.docActions.open(file("/home/u/x.md"), "x");
    await w.lib.syncLibraryEntry();
    await w.lib.clearLibrary();
    expect(w.lib.getLibrarySnapshot()).toEqual({ docs: [], folders: [], loaded: true });
  });

  it("a failed write changes nothing, rejects, and the snapshot is read again", async () => {
    const w = await openWindow();
    await w.lib.createFolder("Keep");
    const seen: number[] = [];
    const off = w.lib.subscribeLibrary(() => seen.push(w.lib.getLibrarySnapshot().folders.length));
    await expect(
      w.lib.libraryWrite(({ folders }) => {
        folders.clear();
        throw new Error("boom");
      }),
    ).rejects.toThrow("boom");
    off();
    expect(w.lib.getLibrarySnapshot().folders.map((f) => f.name)).toEqual(["Keep"]);
    expect(seen.at(-1)).toBe(1);
  });

  it("closes every connection, so deleting the database is never blocked", async () => {
    const w = await openWindow();
    await w.lib.createFolder("x");
    w.store.docActions.create("t", "T", "t");
    await w.lib.syncLibraryEntry();
    await w.lib.findEntryByPath("/nowhere");
    const outcome = await new Promise<string>((resolve) => {
      const req = indexedDB.deleteDatabase("markdown-library");
      req.onblocked = () => resolve("blocked");
      req.onsuccess = () => resolve("deleted");
    });
    expect(outcome).toBe("deleted");
  });

  it("the first subscription loads; a library that cannot be opened still becomes loaded", async () => {
    vi.stubGlobal("indexedDB", { open: () => { throw new Error("no idb"); } });
    const w = await openWindow();
    expect(w.lib.getLibrarySnapshot().loaded).toBe(false);
    const loaded = new Promise<void>((resolve) => w.lib.subscribeLibrary(() => resolve()));
    await loaded;
    expect(w.lib.getLibrarySnapshot()).toEqual({ docs: [], folders: [], loaded: true });
  });

  it("the database has version 1 and the two stores keyed by id", async () => {
    const w = await openWindow();
    const db = await w.lib.openLibraryDb();
    expect(db.version).toBe(1);
    expect([...db.objectStoreNames].sort()).toEqual(["docs", "folders"]);
    expect(db.transaction("docs").objectStore("docs").keyPath).toBe("id");
    db.close();
  });
});
