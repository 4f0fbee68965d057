import "fake-indexeddb/auto";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("@/check/repair", () => ({ repairDocument: (t: string) => t }));
vi.mock("@/render/reading", () => ({ getSettings: () => ({ lineEnding: "lf" }), remoteImagesDefault: () => false }));
const toasts: Array<[string, string]> = [];
vi.mock("@/core/toast", () => ({
  toast: (message: string, tone = "ok") => toasts.push([message, tone]),
  toastError: (error: unknown) =>
    toasts.push([error instanceof Error ? error.message : "Something went wrong.", "error"]),
}));

import { HOST_IPC_NAME, type HostIpc } from "../host-ipc";
import {
  clipboardToMarkdown, closeDocument, commitActiveEdit, newDocument, openFile, openLibraryEntry, pasteAsNew,
  redoCommand, saveAs, saveDocument, setActiveEditCommit, showFile, undoCommand, getNextDocFolder,
} from "../actions";
import { docActions, getDocState, isDirty } from "../store";
import { suggestFileNameFor } from "../file-name";
import { markdownSignalCount } from "../markdown-signals";
import { getLibrarySnapshot, reloadLibrary, syncLibraryEntry } from "@/core/library/store";
import type { LibraryEntry } from "@/core/library/store";

type Handler = (args: Record<string, unknown> | undefined) => unknown;
let calls: Array<[string, Record<string, unknown> | undefined]> = [];

function desktop(answers: Record<string, Handler>): void {
  const host: HostIpc = {
    invoke: (async (command: string, args?: Record<string, unknown>) => {
      calls.push([command, args]);
      const answer = answers[command];
      return answer ? answer(args) : null;
    }) as HostIpc["invoke"],
    listen: () => () => undefined,
    emit: async () => undefined,
    convertFileSrc: (p) => p,
  };
  vi.stubGlobal("window", { [HOST_IPC_NAME]: host });
}

function opened(path: string, text = "# A\n", mtime = 100) {
  return { name: path.split("/").pop()!, path, handle: null, mtime, text, lineEnding: "lf" as const, bom: false };
}

beforeEach(() => {
  vi.stubGlobal("indexedDB", new IDBFactory());
  calls = [];
  toasts.length = 0;
  setActiveEditCommit(null);
  docActions.close();
});
afterEach(() => vi.unstubAllGlobals());

describe("suggestFileName", () => {
  it.each([
    [{ name: "notes.md", hasFile: true, source: "" }, "notes.md"],
    [{ name: "Untitled", hasFile: false, source: "intro\n# Quarterly Plan: Q3/Q4\n# Later" }, "quarterly-plan-q3-q4.md"],
    [{ name: "My Notes.markdown", hasFile: false, source: "" }, "my-notes.md"],
    [{ name: "?!*", hasFile: false, source: "" }, "untitled.md"],
    [{ name: "Untitled", hasFile: false, source: "## Level two\n" }, "untitled.md"],
    [{ name: "Untitled", hasFile: false, source: "#\nnot a heading" }, "untitled.md"],
    [{ name: "Untitled", hasFile: false, source: "# " + "ab ".repeat(40) }, ("ab-".repeat(20)).slice(0, 60) + ".md"],
  ])("%j gives %j", (doc, expected) => {
    expect(suggestFileNameFor(doc)).toBe(expected);
  });
});

describe("clipboardToMarkdown", () => {
  it("keeps the plain text for HTML without structure", async () => {
    expect(await clipboardToMarkdown("<div><span>Hello</span> <span>there</span></div>", "Hello there")).toBe("Hello there");
    expect(await clipboardToMarkdown(null, "plain")).toBe("plain");
  });

  it("converts HTML with a table to a GFM table, headings ATX, bullets with -", async () => {
    const html = "<h2>Plan</h2><ul><li>one</li></ul><table><thead><tr><th>a</th><th>b</th></tr></thead><tbody><tr><td>1</td><td>2</td></tr></tbody></table>";
    const md = await clipboardToMarkdown(html, "Plan one a b 1 2");
    expect(md).toContain("## Plan");
    expect(md).toMatch(/^-\s+one$/m);
    expect(md).toContain("| a | b |");
    expect(md).toContain("| 1 | 2 |");
  });

  it("keeps a text that already reads as Markdown, even with a table in the HTML", async () => {
    const text = "# Title\n- item";
    expect(markdownSignalCount(text)).toBe(2);
    expect(await clipboardToMarkdown("<table><tr><td>x</td></tr></table>", text)).toBe(text);
  });
});

describe("opening", () => {
  it("on the desktop, a file chosen while a document is shown opens in its own window, without a question", async () => {
    desktop({ "shell:dialog.open": () => "/home/u/b.md", read_file: () => ({ text: "B", mtime: 1 }) });
    docActions.open(opened("/home/u/a.md"), "a");
    docActions.edit("unsaved");
    await openFile();
    expect(calls.map((c) => c[0])).toEqual(["shell:dialog.open", "read_file", "open_window"]);
    expect(calls[2][1]).toEqual({ path: "/home/u/b.md", fresh: false });
    expect(getDocState().source).toBe("unsaved");
  });

  it("in a browser, the discard question answered Cancel keeps the dirty document", async () => {
    const handle = {
      name: "b.md",
      getFile: async () => ({ name: "b.md", lastModified: 5, text: async () => "B" }),
    };
    const confirm = vi.fn(() => false);
    vi.stubGlobal("window", { showOpenFilePicker: async () => [handle], confirm });
    docActions.open({ ...opened("/x"), path: null, handle: {} as FileSystemFileHandle, name: "a.md" }, "a");
    docActions.edit("mine");
    await openFile();
    expect(confirm).toHaveBeenCalledWith("“a.md” has changes that are not saved. Discard them?");
    expect(getDocState().source).toBe("mine");
    confirm.mockReturnValue(true);
    await openFile();
    expect(getDocState().name).toBe("b.md");
  });

  it("a file read failure from the host shows the generic error", async () => {
    desktop({ "shell:dialog.open": () => "/gone.md", read_file: () => Promise.reject("No such file (os error 2)") });
    await openFile();
    expect(toasts).toEqual([["Something went wrong.", "error"]]);
  });

  it("a path the library already lists keeps its entry, even before the library was read", async () => {
    docActions.open(opened("/home/u/a.md"), "first-id");
    await syncLibraryEntry();
    docActions.close();
    await showFile(opened("/home/u/a.md"));
    expect(getDocState().id).toBe("first-id");
    expect(getLibrarySnapshot().docs.map((d) => d.id)).toEqual(["first-id"]);
  });
});

describe("new, paste and close", () => {
  it("newDocument writes the clean document's entry first, then shows an empty Untitled draft", async () => {
    docActions.open(opened("/home/u/a.md"), "a");
    await newDocument("folder-1");
    expect(getLibrarySnapshot().docs.map((d) => d.id)).toEqual(["a"]);
    expect(getDocState()).toMatchObject({ screen: "doc", name: "Untitled", source: "", path: null });
    expect(getNextDocFolder()).toBe("folder-1");
    await closeDocument();
    expect(getDocState().screen).toBe("home");
    expect(getNextDocFolder()).toBeNull();
  });

  it("pasteAsNew converts the given HTML, lists the draft in its folder, and refuses blank input", async () => {
    await pasteAsNew({ html: "   ", text: " \n " });
    expect(toasts).toEqual([["The clipboard has no text to paste.", "error"]]);
    await pasteAsNew({ html: "<h1>Trip</h1><p>Go <strong>now</strong></p>", text: "Trip Go now", folder: "f" });
    expect(getDocState().source).toBe("# Trip\n\nGo **now**");
    expect(getDocState().name).toBe("Trip");
    expect(getLibrarySnapshot().docs[0]).toMatchObject({ folder: "f", name: "Trip" });
  });

  it("an unreadable clipboard gives the paste hint", async () => {
    vi.stubGlobal("navigator", { platform: "Linux x86_64", userAgent: "", clipboard: { read: () => Promise.reject(new Error("denied")) } });
    await pasteAsNew();
    expect(toasts).toEqual([["Press Ctrl+V to paste your document.", "error"]]);
  });

  it("a draft whose library write keeps failing is asked about before it is replaced", async () => {
    const confirm = vi.fn(() => false);
    docActions.create("precious", "Untitled", "d");
    vi.stubGlobal("window", { confirm });
    vi.stubGlobal("indexedDB", { open: () => { throw new Error("quota"); } });
    await syncLibraryEntry();
    await newDocument();
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(getDocState().source).toBe("precious");
  });
});

describe("saving", () => {
  it("commits the open block first and writes through the host", async () => {
    desktop({ file_mtime: () => 100, write_file: () => 200 });
    docActions.open(opened("/home/u/a.md"), "a");
    setActiveEditCommit(() => docActions.edit("# A\nedited in block\n"));
    expect(await saveDocument()).toBe(true);
    expect(calls.at(-1)).toEqual(["write_file", { path: "/home/u/a.md", text: "# A\nedited in block\n" }]);
    expect(getDocState()).toMatchObject({ saved: "# A\nedited in block\n", mtime: 200 });
    expect(isDirty()).toBe(false);
    expect(toasts).toEqual([["Saved", "ok"]]);
  });

  it.each([
    ["the disk-change banner is shown", true, 100],
    ["the file changed on disk since the last look", false, 150],
  ])("asks before overwriting when %s", async (_label, external, diskMtime) => {
    let answer = false;
    desktop({ file_mtime: () => diskMtime, write_file: () => 300, "shell:dialog.confirm": () => answer });
    docActions.open(opened("/home/u/a.md"), "a");
    docActions.edit("mine");
    if (external) docActions.external("theirs", 150);
    expect(await saveDocument()).toBe(false);
    expect(calls.some((c) => c[0] === "write_file")).toBe(false);
    const question = calls.find((c) => c[0] === "shell:dialog.confirm")![1]!;
    expect(question.message).toBe("“a.md on disk” has changes that are not saved. Discard them?");
    answer = true;
    expect(await saveDocument()).toBe(true);
    expect(getDocState()).toMatchObject({ external: null, mtime: 300 });
  });

  it("a failed write leaves the document unsaved and says so", async () => {
    desktop({ file_mtime: () => 100, write_file: () => Promise.reject("Permission denied (os error 13)") });
    docActions.open(opened("/home/u/a.md"), "a");
    docActions.edit("mine");
    expect(await saveDocument()).toBe(false);
    expect(isDirty()).toBe(true);
    expect(toasts).toEqual([["Something went wrong.", "error"]]);
  });

  it("without a file and without a save picker, the text downloads and the draft takes the file name", async () => {
    const clicks: string[] = [];
    vi.stubGlobal("window", {});
    vi.stubGlobal("document", { createElement: () => ({ href: "", download: "", click() { clicks.push(this.download); } }) });
    vi.stubGlobal("URL", Object.assign(URL, { createObjectURL: () => "blob:x", revokeObjectURL: () => undefined }));
    docActions.create("# Road Map\n\ntext", "Untitled", "d");
    expect(await saveDocument()).toBe(true);
    expect(clicks).toEqual(["road-map.md"]);
    expect(getDocState()).toMatchObject({ name: "road-map.md", path: null, handle: null });
    expect(getLibrarySnapshot().docs[0]).toMatchObject({ id: "d", name: "road-map.md", text: "# Road Map\n\ntext" });
  });

  it("save as on the desktop: cancel answers false; a path writes and lists the file", async () => {
    let target: string | null = null;
    desktop({ "shell:dialog.save": () => target, write_file: () => 9 });
    docActions.create("# Plan", "Untitled", "d");
    expect(await saveAs()).toBe(false);
    target = "/home/u/plan.md";
    expect(await saveAs()).toBe(true);
    expect(calls.find((c) => c[0] === "shell:dialog.save")![1]).toMatchObject({ defaultPath: "plan.md" });
    await reloadLibrary();
    expect(getLibrarySnapshot().docs[0]).toMatchObject({ path: "/home/u/plan.md", text: null, name: "plan.md" });
  });
});

describe("library entries and history", () => {
  const entry = (over: Partial<LibraryEntry>): LibraryEntry => ({
    id: "e1", name: "Notes", path: null, handle: null, text: "draft", preview: "draft", words: 1, folder: null,
    createdAt: 1, updatedAt: 1, ...over,
  });

  it("a draft entry opens under its own id; a missing file and a refused permission have their own messages", async () => {
    await openLibraryEntry(entry({}));
    expect(getDocState()).toMatchObject({ id: "e1", name: "Notes", source: "draft" });
    desktop({ read_file: () => Promise.reject("No such file (os error 2)") });
    await openLibraryEntry(entry({ path: "/home/u/gone.md", text: null, name: "gone.md" }));
    vi.unstubAllGlobals();
    vi.stubGlobal("indexedDB", new IDBFactory());
    const handle = { requestPermission: async () => "denied" } as unknown as FileSystemFileHandle;
    await openLibraryEntry(entry({ handle, text: null }));
    expect(toasts).toEqual([
      ["“gone.md” could not be read. It may have been moved or deleted.", "error"],
      ["Permission to read this file was not given.", "error"],
    ]);
  });

  it("undo and redo go to the store and say when there is nothing to do", async () => {
    docActions.create("a");
    await undoCommand();
    expect(toasts).toEqual([["Nothing to undo.", "ok"]]);
    docActions.edit("b");
    await undoCommand();
    expect(getDocState().source).toBe("a");
    await redoCommand();
    await redoCommand();
    expect(getDocState().source).toBe("b");
    expect(toasts.at(-1)).toEqual(["Nothing to redo.", "ok"]);
    commitActiveEdit();
  });
});
