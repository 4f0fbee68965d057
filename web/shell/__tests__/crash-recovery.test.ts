// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  RECORD_TEXT_LIMIT, RECOVERED_AGAIN_MESSAGE, RECOVERED_HOME_MESSAGE, RECOVERED_MESSAGE, keptAfterAgain, keptTextBack,
  notReopened, readTextRecord, readWindowNote, recoverDocument, recoveredWithoutText, recoveryFlag, refusedToKeep,
  restoreKeptText, startRecoveryRecord, tooLargeToKeep, type TextRecord, type WindowNote,
} from "../crash-recovery";
import { keepTextRecord, keptKey, readKeptRecord, sweepRecords, textKey, windowKey } from "../recovery-records";
import { setActiveEditChanged, setActiveEditSource } from "@/core/action-slots";
import { docActions, getDocState, isDirty } from "@/core/store";

afterEach(() => {
  setActiveEditChanged(false);
  setActiveEditSource(null);
  vi.useRealTimers();
  vi.restoreAllMocks();
  docActions.close();
  localStorage.clear();
});

const PLAN = "/home/ana/plan.md";
const onDisk = "# Plan\n\nSaved words.\n";
const openPlan = () =>
  docActions.open({ name: "plan.md", path: PLAN, handle: null, mtime: 1, text: onDisk, lineEnding: "lf", bom: false });
const openPath = async (path: string) => {
  if (path === PLAN) openPlan(); // any other file is gone: nothing opens (the real one says so)
};
const note = (label: string) => readWindowNote(localStorage, label);
const textOf = (label: string) => {
  const n = note(label);
  return n ? readTextRecord(localStorage, n)?.source ?? null : null;
};

describe("recovery records", () => {
  it("reads only the host's two flags, and a text record only for the document its note names", () => {
    expect(["?recovered=crash", "?recovered=again", "?recovered=1", "", "?x=1&recovered=crash"].map(recoveryFlag))
      .toEqual(["crash", "again", null, null, "crash"]);
    const n: WindowNote = { doc: "file:/a.md", id: "d1", path: "/a.md", name: "a.md", unsaved: true, lost: null };
    localStorage.setItem(windowKey("main"), JSON.stringify(n));
    localStorage.setItem(textKey("file:/a.md"), JSON.stringify({ doc: "file:/a.md", id: "d1", path: "/a.md", name: "a.md", source: "x" }));
    expect(readTextRecord(localStorage, note("main")!)?.source).toBe("x");
    // Another document's record, or a malformed one, is never taken.
    expect(readTextRecord(localStorage, { ...n, id: "d2" })).toBeNull();
    localStorage.setItem(textKey("file:/a.md"), "{not json");
    expect(readTextRecord(localStorage, n)).toBeNull();
    localStorage.setItem(windowKey("main"), JSON.stringify({ doc: "file:/a.md", id: 3 }));
    expect(note("main")).toBeNull();
  });

  it("keeps unsaved text under its document only while it is unsaved; the note follows the window", () => {
    vi.useFakeTimers();
    const stop = startRecoveryRecord(localStorage, "doc-3", 400);
    openPlan();
    vi.advanceTimersByTime(400);
    expect(note("doc-3")).toMatchObject({ doc: "file:" + PLAN, path: PLAN, unsaved: false, lost: null });
    expect(localStorage.getItem(textKey("file:" + PLAN))).toBeNull();
    docActions.edit(onDisk + "More.\n");
    vi.advanceTimersByTime(400);
    expect(textOf("doc-3")).toBe(onDisk + "More.\n");
    // Text typed in an open block is in no store yet; the record follows it.
    setActiveEditSource(() => onDisk + "More, typed.\n");
    setActiveEditChanged(true);
    vi.advanceTimersByTime(1400);
    expect(textOf("doc-3")).toBe(onDisk + "More, typed.\n");
    setActiveEditChanged(false);
    docActions.edit(onDisk + "More, typed.\n");
    docActions.saved({ name: "plan.md", path: PLAN, handle: null }, onDisk + "More, typed.\n", 2);
    vi.advanceTimersByTime(400);
    expect(note("doc-3")?.unsaved).toBe(false);
    expect(localStorage.getItem(textKey("file:" + PLAN))).toBeNull();
    // A draft is kept under its own id; the file's records are gone.
    docActions.create("Draft words\n", "Untitled", "lib-1");
    vi.advanceTimersByTime(400);
    expect(note("doc-3")).toMatchObject({ doc: "draft:lib-1", path: null });
    expect(textOf("doc-3")).toBe("Draft words\n");
    docActions.close();
    vi.advanceTimersByTime(400);
    expect(Object.keys(localStorage)).toEqual([]);
    stop();
  });

  it("a window starting afresh drops what an earlier window under its label left, and records nobody names", () => {
    const stale: WindowNote = { doc: "file:/n/a.md", id: "old", path: "/n/a.md", name: "notes-a.md", unsaved: true, lost: null };
    localStorage.setItem(windowKey("doc-1"), JSON.stringify(stale));
    localStorage.setItem(textKey("file:/n/a.md"), JSON.stringify({ ...stale, source: "old text" }));
    const other: WindowNote = { ...stale, doc: "draft:x", id: "x", path: null };
    localStorage.setItem(windowKey("main"), JSON.stringify(other));
    localStorage.setItem(textKey("draft:x"), JSON.stringify({ ...other, source: "live" }));
    localStorage.setItem(textKey("draft:orphan"), "{}");
    localStorage.setItem("recovery:doc-2", JSON.stringify({ id: "y", path: null, name: "old form", source: "z" }));
    localStorage.setItem("settings", "kept");
    sweepRecords(localStorage, "doc-1");
    expect(Object.keys(localStorage).sort()).toEqual([textKey("draft:x"), windowKey("main"), "settings"].sort());
  });

  it("a text too large, or refused by storage, is said once and never leaves an older text to be taken for it", () => {
    vi.useFakeTimers();
    const said: string[] = [];
    const stop = startRecoveryRecord(localStorage, "doc-1", 400, (m) => said.push(m));
    openPlan();
    docActions.edit(onDisk + "small edit\n");
    vi.advanceTimersByTime(400);
    expect(textOf("doc-1")).toBe(onDisk + "small edit\n");
    // Storage full: the write throws.
    const real = Storage.prototype.setItem;
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, key, value) {
      if (key.startsWith("recovery:text:")) throw new DOMException("full", "QuotaExceededError");
      real.call(this, key, value);
    });
    docActions.edit(onDisk + "second edit\n");
    vi.advanceTimersByTime(400);
    docActions.edit(onDisk + "third edit\n");
    vi.advanceTimersByTime(400);
    setItem.mockRestore();
    expect(textOf("doc-1")).toBeNull();
    expect(note("doc-1")).toMatchObject({ unsaved: true, lost: "refused" });
    expect(said).toEqual([refusedToKeep("plan.md")]);

    docActions.edit("x".repeat(RECORD_TEXT_LIMIT + 1));
    vi.advanceTimersByTime(400);
    docActions.edit("y".repeat(RECORD_TEXT_LIMIT + 1));
    vi.advanceTimersByTime(400);
    expect(textOf("doc-1")).toBeNull();
    expect(note("doc-1")).toMatchObject({ unsaved: true, lost: "too-large" });
    expect(said).toEqual([refusedToKeep("plan.md")]); // one message per document
    stop();

    const stop2 = startRecoveryRecord(localStorage, "doc-2", 400, (m) => said.push(m));
    docActions.create("Small at first\n", "Big", "big-1");
    vi.advanceTimersByTime(400);
    docActions.edit("w".repeat(RECORD_TEXT_LIMIT + 1));
    vi.advanceTimersByTime(400);
    expect(said).toEqual([refusedToKeep("plan.md"), tooLargeToKeep("Big")]);
    stop2();
  });
});

describe("recoverDocument", () => {
  const fileNote: WindowNote = { doc: "file:" + PLAN, id: "x", path: PLAN, name: "plan.md", unsaved: true, lost: null };
  const goneNote: WindowNote = { ...fileNote, doc: "file:/home/ana/gone.md", path: "/home/ana/gone.md", name: "gone.md", id: "lib-2" };
  const draftNote: WindowNote = { doc: "draft:lib-3", id: "lib-3", path: null, name: "Untitled", unsaved: true, lost: null };
  const rec = (n: WindowNote, source: string): TextRecord => ({ doc: n.doc, id: n.id, path: n.path, name: n.name, source });
  const cases: {
    what: string; note: WindowNote | null; record: TextRecord | null;
    screen: "home" | "doc"; source?: string; path?: string | null; dirty?: boolean; said: string;
  }[] = [
    { what: "file with unsaved text", note: fileNote, record: rec(fileNote, onDisk + "Typed.\n"), screen: "doc", source: onDisk + "Typed.\n", path: PLAN, dirty: true, said: RECOVERED_MESSAGE },
    { what: "clean file", note: { ...fileNote, unsaved: false }, record: null, screen: "doc", source: onDisk, path: PLAN, dirty: false, said: RECOVERED_MESSAGE },
    { what: "file whose text was too large", note: { ...fileNote, lost: "too-large" }, record: null, screen: "doc", source: onDisk, path: PLAN, dirty: false, said: recoveredWithoutText("plan.md", true) },
    { what: "file gone, text kept", note: goneNote, record: rec(goneNote, "Kept.\n"), screen: "doc", source: "Kept.\n", path: null, dirty: false, said: RECOVERED_MESSAGE },
    { what: "file gone, no text", note: { ...goneNote, unsaved: false }, record: null, screen: "home", said: notReopened("gone.md") },
    { what: "draft", note: draftNote, record: rec(draftNote, "Draft.\n"), screen: "doc", source: "Draft.\n", path: null, dirty: false, said: RECOVERED_MESSAGE },
    { what: "draft too large", note: { ...draftNote, lost: "too-large" }, record: null, screen: "home", said: recoveredWithoutText("Untitled", false) },
    { what: "library screen", note: null, record: null, screen: "home", said: RECOVERED_HOME_MESSAGE },
  ];
  it.each(cases)("$what", async (c) => {
    const said: string[] = [];
    await recoverDocument("crash", c.note, c.record, { openPath, say: (m) => said.push(m), keep: () => true });
    const doc = getDocState();
    expect(doc.screen).toBe(c.screen);
    if (c.screen === "doc") {
      expect(doc.source).toBe(c.source);
      expect(doc.path ?? null).toBe(c.path);
      expect(isDirty(doc)).toBe(c.dirty);
      if (!c.path) expect(doc.id).toBe(c.record!.id);
    }
    expect(said).toEqual([c.said]);
  });

  it("after a second stop the document stays closed", async () => {
    const said: string[] = [];
    const kept: TextRecord[] = [];
    const keep = (r: TextRecord) => kept.push(r) > 0;
    await recoverDocument("again", fileNote, null, { openPath, say: (m) => said.push(m), keep });
    expect(getDocState().screen).toBe("home");
    expect(said).toEqual([RECOVERED_AGAIN_MESSAGE]);
    // Its unsaved text is kept, and the message says where; storage refusing it leaves the plain message.
    await recoverDocument("again", fileNote, rec(fileNote, "x"), { openPath, say: (m) => said.push(m), keep });
    await recoverDocument("again", fileNote, rec(fileNote, "y"), { openPath, say: (m) => said.push(m), keep: () => false });
    expect(getDocState().screen).toBe("home");
    expect(kept).toEqual([rec(fileNote, "x")]);
    expect(said.slice(1)).toEqual([keptAfterAgain("plan.md"), RECOVERED_AGAIN_MESSAGE]);
  });

  it("a kept text survives sweeps and comes back, once, when any window shows its document", async () => {
    const typed = onDisk + "Typed before both stops.\n";
    keepTextRecord(localStorage, rec(fileNote, typed));
    keepTextRecord(localStorage, rec(draftNote, "Draft text.\n"));
    sweepRecords(localStorage, "main");
    const said: string[] = [];
    const stop = restoreKeptText(localStorage, (m) => said.push(m));
    try {
      openPlan();
      await Promise.resolve();
      expect(getDocState().source).toBe(typed);
      expect(isDirty()).toBe(true);
      expect(said).toEqual([keptTextBack("plan.md")]);
      expect(localStorage.getItem(keptKey(fileNote.doc))).toBeNull();
      // Undo leads back to the file's text; showing the file again brings nothing more.
      docActions.undo();
      expect(getDocState().source).toBe(onDisk);
      docActions.close();
      openPlan();
      await Promise.resolve();
      expect(getDocState().source).toBe(onDisk);
      expect(said).toHaveLength(1);
      // The other document's text waits for its own showing.
      expect(readKeptRecord(localStorage, draftNote.doc)?.source).toBe("Draft text.\n");
      docActions.create("Draft", "Untitled", draftNote.id);
      await Promise.resolve();
      expect(getDocState().source).toBe("Draft text.\n");
    } finally {
      stop();
    }
  });
});
