import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The repair is stubbed with a visible marker so the tests see that every
// entering text went through it (and nothing else did).
vi.mock("@/check/repair", () => ({ repairDocument: (t: string) => t.replace(/BROKEN/g, "fixed") }));
const settings = { lineEnding: "lf" as "lf" | "crlf" };
let remoteDefault = false;
vi.mock("@/render/reading", () => ({
  getSettings: () => settings,
  remoteImagesDefault: () => remoteDefault,
}));

import { docActions, getDocState, subscribeDocState, initialDocState, isDirty, hasFile, fileRefOf, COALESCE_MS } from "../store";
import { HISTORY_LIMIT, HISTORY_UNIT_BUDGET, fitBudget } from "../undo-history";
import type { OpenedFile } from "../file-types";

function file(partial: Partial<OpenedFile> = {}): OpenedFile {
  return { name: "a.md", path: "/home/u/a.md", handle: null, mtime: 10, text: "# A\n", lineEnding: "lf", bom: false, ...partial };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
  settings.lineEnding = "lf";
  remoteDefault = false;
  docActions.close();
});
afterEach(() => vi.useRealTimers());

describe("opening and creating", () => {
  it("open builds a fresh record from the file, repaired, with panels reset", () => {
    docActions.create("x");
    docActions.view("source");
    docActions.chapters(true);
    docActions.side("menu");
    docActions.inspector(true);
    docActions.edit("y");
    remoteDefault = true;
    docActions.open(file({ text: "BROKEN\n", bom: true, lineEnding: "crlf" }), "id-1");
    const s = getDocState();
    expect(s).toMatchObject({
      screen: "doc", id: "id-1", name: "a.md", path: "/home/u/a.md", bom: true, mtime: 10,
      source: "fixed\n", saved: "fixed\n", lineEnding: "crlf", savedLineEnding: "crlf",
      view: "canvas", chapters: false, side: null, inspector: false, remoteImages: true,
      past: [], future: [], focus: null, external: null,
    });
    expect(isDirty()).toBe(false);
  });

  it.each([
    ["lf", "lf"],
    ["crlf", "crlf"],
  ] as const)("a file without line breaks takes the %s setting", (setting, expected) => {
    settings.lineEnding = setting;
    docActions.open(file({ text: "one line", lineEnding: null }));
    expect(getDocState().lineEnding).toBe(expected);
    expect(getDocState().savedLineEnding).toBe(expected);
  });

  it("create turns CRLF and lone CR into LF, repairs, and is never dirty", () => {
    docActions.create("a\r\nb\rBROKEN", "Untitled", "d1");
    const s = getDocState();
    expect(s.source).toBe("a\nb\nfixed");
    expect(s.saved).toBe(s.source);
    expect(s.id).toBe("d1");
    expect(hasFile()).toBe(false);
    docActions.edit("completely different");
    expect(isDirty()).toBe(false);
  });

  it("a new id is a version 4 UUID", () => {
    docActions.create("");
    expect(getDocState().id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it("close returns every field to its initial value; focus nonces keep growing", () => {
    docActions.open(file());
    docActions.focus(3);
    const before = getDocState().focus!.nonce;
    docActions.close();
    expect(getDocState()).toEqual(initialDocState());
    docActions.create("t");
    docActions.focus(3);
    expect(getDocState().focus!.nonce).toBeGreaterThan(before);
  });
});

describe("dirty state", () => {
  it("a file-backed document is dirty on a text or a line-ending difference", () => {
    docActions.open(file());
    expect(isDirty()).toBe(false);
    docActions.lineEnding("crlf");
    expect(isDirty()).toBe(true);
    docActions.lineEnding("lf");
    docActions.edit("changed");
    expect(isDirty()).toBe(true);
    docActions.saved(fileRefOf(), "changed", 20);
    expect(isDirty()).toBe(false);
  });

  it("saved keeps edits made while the write was under way unsaved", () => {
    docActions.open(file());
    docActions.edit("v1");
    const written = getDocState().source;
    docActions.edit("v2");
    docActions.external("disk", 5);
    docActions.saved({ name: "b.md", path: "/home/u/b.md", handle: null }, written, 30);
    const s = getDocState();
    expect(s).toMatchObject({ name: "b.md", path: "/home/u/b.md", saved: "v1", source: "v2", mtime: 30, external: null });
    expect(isDirty()).toBe(true);
  });

  it("a draft whose library write failed counts as unsaved until a write succeeds", () => {
    docActions.create("draft", "Untitled", "d");
    docActions.draftStored("d", false);
    expect(isDirty()).toBe(true);
    docActions.draftStored("other", true);
    expect(isDirty()).toBe(true);
    docActions.draftStored("d", true);
    expect(isDirty()).toBe(false);
  });
});

describe("edit and coalescing", () => {
  it("an unchanged text changes nothing and calls no listener", () => {
    docActions.create("same");
    const before = getDocState();
    let calls = 0;
    const off = subscribeDocState(() => calls++);
    docActions.edit("same", true);
    off();
    expect(getDocState()).toBe(before);
    expect(calls).toBe(0);
  });

  it("coalescing edits 1000 ms apart for ten seconds make one undo step; a 1300 ms gap starts another", () => {
    docActions.create("start");
    for (let i = 1; i <= 10; i++) {
      docActions.edit("text " + i, true);
      vi.advanceTimersByTime(1000);
    }
    expect(getDocState().past).toEqual(["start"]);
    vi.advanceTimersByTime(300);
    docActions.edit("later", true);
    expect(getDocState().past).toEqual(["start", "text 10"]);
  });

  it("the run ends at undo, and at a non-coalescing edit; any edit clears redo", () => {
    docActions.create("a");
    docActions.edit("b", true);
    docActions.edit("c", true);
    expect(docActions.undo()).toBe(true);
    expect(getDocState().source).toBe("a");
    expect(getDocState().future).toEqual(["c"]);
    docActions.edit("d", true);
    expect(getDocState().past).toEqual(["a"]);
    expect(getDocState().future).toEqual([]);
    docActions.edit("e", false);
    docActions.edit("f", true);
    expect(getDocState().past).toEqual(["a", "d", "e"]);
  });

  it("COALESCE_MS is the limit: exactly 1200 ms apart does not merge", () => {
    docActions.create("a");
    docActions.edit("b", true);
    vi.advanceTimersByTime(COALESCE_MS);
    docActions.edit("c", true);
    expect(getDocState().past).toEqual(["a", "b"]);
  });
});

describe("undo history", () => {
  it("keeps the 200 newest texts; 200 undos succeed and the 201st answers false", () => {
    docActions.create("t0");
    for (let i = 1; i <= 250; i++) docActions.edit("t" + i);
    const past = getDocState().past;
    expect(past.length).toBe(HISTORY_LIMIT);
    expect(past[0]).toBe("t50");
    expect(past[199]).toBe("t249");
    for (let i = 0; i < 200; i++) expect(docActions.undo()).toBe(true);
    expect(docActions.undo()).toBe(false);
    expect(getDocState().source).toBe("t50");
    expect(getDocState().past.length + getDocState().future.length).toBe(200);
  });

  it("redo restores the text and past grows by one", () => {
    docActions.create("a");
    docActions.edit("b");
    docActions.edit("c");
    docActions.undo();
    expect(getDocState().past).toEqual(["a"]);
    expect(docActions.redo()).toBe(true);
    expect(getDocState().source).toBe("c");
    expect(getDocState().past).toEqual(["a", "b"]);
    expect(docActions.redo()).toBe(false);
  });

  it("reload can be undone back to the edited text and clears external; revert likewise", () => {
    docActions.open(file({ text: "disk 1" }));
    docActions.edit("mine");
    docActions.external("disk 2", 99);
    docActions.reload("disk BROKEN", 99);
    expect(getDocState()).toMatchObject({ source: "disk fixed", saved: "disk fixed", mtime: 99, external: null });
    docActions.undo();
    expect(getDocState().source).toBe("mine");
    docActions.revert();
    expect(getDocState().source).toBe("disk fixed");
    expect(getDocState().past.at(-1)).toBe("mine");
    expect(getDocState().future).toEqual([]);
  });

  it("is bounded in size: 200 snapshots of a large document stay under the budget", () => {
    // 200 copies of 1 Mi units would be 200 Mi units unbounded.
    const big = "x".repeat(1024 * 1024);
    docActions.create(big);
    for (let i = 0; i < 200; i++) docActions.edit(big + i);
    const { past, future } = getDocState();
    const units = [...past, ...future].reduce((n, t) => n + t.length, 0);
    expect(units).toBeLessThanOrEqual(HISTORY_UNIT_BUDGET);
    expect(past.length).toBeGreaterThan(0);
    // The newest steps are the ones kept.
    expect(past.at(-1)).toBe(big + 198);
    expect(docActions.undo()).toBe(true);
    expect(getDocState().source).toBe(big + 198);
  });

  it("fitBudget drops oldest undo entries, then farthest redo entries, and always keeps the newest undo", () => {
    expect(fitBudget(["aaaa", "bbbb", "cc"], ["dd", "eeee"], 8)).toEqual({ past: ["cc"], future: ["dd", "eeee"] });
    expect(fitBudget(["aaaa", "bbbb", "cc"], ["dd", "eeee"], 5)).toEqual({ past: ["cc"], future: ["dd"] });
    expect(fitBudget(["a".repeat(20)], ["b"], 8)).toEqual({ past: ["a".repeat(20)], future: [] });
    const past = ["a"];
    const future = ["b"];
    const same = fitBudget(past, future, 8);
    expect(same.past).toBe(past);
    expect(same.future).toBe(future);
  });
});

describe("panels, section and focus", () => {
  it("listeners run once per change, in subscription order; section with the current value calls none, view does", () => {
    docActions.create("x");
    const calls: string[] = [];
    const offA = subscribeDocState(() => calls.push("a"));
    const offB = subscribeDocState(() => calls.push("b"));
    docActions.section(null);
    expect(calls).toEqual([]);
    docActions.section(3);
    docActions.view("canvas");
    expect(calls).toEqual(["a", "b", "a", "b"]);
    offA();
    offB();
    docActions.view("source");
    expect(calls.length).toBe(4);
  });

  it("chapters toggles without an argument; two focus requests for one line carry different nonces", () => {
    docActions.create("x");
    docActions.chapters();
    expect(getDocState().chapters).toBe(true);
    docActions.chapters();
    expect(getDocState().chapters).toBe(false);
    docActions.focus(4, true);
    const first = getDocState().focus!;
    docActions.focus(4, true);
    const second = getDocState().focus!;
    expect(first).toMatchObject({ line: 4, edit: true });
    expect(second.nonce).toBe(first.nonce + 1);
  });
});
