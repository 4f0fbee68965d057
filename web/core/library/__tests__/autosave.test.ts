import "fake-indexeddb/auto";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("@/check/repair", () => ({ repairDocument: (t: string) => t }));
vi.mock("@/render/reading", () => ({ getSettings: () => ({ lineEnding: "lf" }), remoteImagesDefault: () => false }));
vi.mock("@/core/toast", () => ({ toast: () => 0, toastError: () => 0 }));

import { docActions } from "@/core/store";
import { getLibrarySnapshot, reloadLibrary, startDraftAutosave } from "../store";

// Only timers and the clock are faked: the in-memory database schedules its
// own work with setImmediate.
beforeEach(() => {
  vi.stubGlobal("indexedDB", new IDBFactory());
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
  docActions.close();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function settle(): Promise<void> {
  for (let i = 0; i < 20; i++) await new Promise((r) => setImmediate(r));
}

describe("draft autosave", () => {
  it("an empty new draft is never listed; typing lists it 1500 ms after the last keystroke", async () => {
    const stop = startDraftAutosave();
    docActions.create("", "Untitled", "d");
    vi.advanceTimersByTime(5000);
    await settle();
    await reloadLibrary();
    expect(getLibrarySnapshot().docs).toEqual([]);

    docActions.edit("H", true);
    vi.advanceTimersByTime(1000);
    docActions.edit("Hello", true);
    vi.advanceTimersByTime(1499);
    await settle();
    await reloadLibrary();
    expect(getLibrarySnapshot().docs).toEqual([]);
    vi.advanceTimersByTime(1);
    await settle();
    expect(getLibrarySnapshot().docs.map((d) => d.text)).toEqual(["Hello"]);
    stop();
  });

  it("watches drafts only, and stops when asked", async () => {
    const stop = startDraftAutosave();
    docActions.open({ name: "a.md", path: "/home/u/a.md", handle: null, mtime: 1, text: "x", lineEnding: "lf", bom: false }, "f");
    docActions.edit("y");
    vi.advanceTimersByTime(2000);
    await settle();
    await reloadLibrary();
    expect(getLibrarySnapshot().docs).toEqual([]);
    docActions.create("draft", "Notes", "n");
    stop();
    vi.advanceTimersByTime(2000);
    await settle();
    await reloadLibrary();
    expect(getLibrarySnapshot().docs).toEqual([]);
  });
});
