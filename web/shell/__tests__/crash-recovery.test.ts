// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  RECOVERED_AGAIN_MESSAGE, RECOVERED_MESSAGE, RECOVERY_KEY_PREFIX, readRecord, recoverDocument, recoveryFlag,
  startRecoveryRecord,
} from "../crash-recovery";
import { setActiveEditChanged, setActiveEditSource } from "../action-slots";
import { docActions, getDocState, isDirty } from "../store";

afterEach(() => {
  setActiveEditChanged(false);
  setActiveEditSource(null);
  vi.useRealTimers();
  docActions.close();
  localStorage.clear();
});

const onDisk = "# Plan\n\nSaved words.\n";
const openPath = async (path: string) => {
  if (path !== "/home/ana/plan.md") return; // a file that is gone: nothing opens (the real one says so)
  docActions.open({ name: "plan.md", path, handle: null, mtime: 1, text: onDisk, lineEnding: "lf", bom: false });
};

describe("crash recovery", () => {
  it("reads only the host's two flags and only well-formed records", () => {
    expect([["?recovered=crash"], ["?recovered=again"], ["?recovered=1"], [""], ["?x=1&recovered=crash"]].map(([s]) => recoveryFlag(s!)))
      .toEqual(["crash", "again", null, null, "crash"]);
    const cases: [string | null, boolean][] = [
      [JSON.stringify({ id: "d1", path: null, name: "Untitled", source: "x" }), true],
      [JSON.stringify({ id: "d1", path: "/a.md", name: "a.md", source: "x" }), true],
      [JSON.stringify({ id: "d1", path: 3, name: "a.md", source: "x" }), false],
      [JSON.stringify({ id: "d1", name: "a.md" }), false],
      ["{not json", false],
      [null, false],
    ];
    for (const [stored, ok] of cases) {
      localStorage.clear();
      if (stored !== null) localStorage.setItem(RECOVERY_KEY_PREFIX + "main", stored);
      expect(readRecord(localStorage, "main") !== null).toBe(ok);
    }
  });

  it("keeps the open document's unsaved text under the window's label and forgets it on the library screen", () => {
    vi.useFakeTimers();
    const stop = startRecoveryRecord(localStorage, "doc-3", 400);
    docActions.create("Draft words\n", "Untitled", "lib-1");
    vi.advanceTimersByTime(400);
    expect(readRecord(localStorage, "doc-3")).toEqual({ id: "lib-1", path: null, name: "Untitled", source: "Draft words\n" });
    docActions.edit("Draft words, more\n");
    vi.advanceTimersByTime(400);
    expect(readRecord(localStorage, "doc-3")?.source).toBe("Draft words, more\n");
    // Text typed in an open block is in no store yet; the record follows it.
    setActiveEditSource(() => "Draft words, more, typed\n");
    setActiveEditChanged(true);
    vi.advanceTimersByTime(1400);
    expect(readRecord(localStorage, "doc-3")?.source).toBe("Draft words, more, typed\n");
    setActiveEditChanged(false);
    docActions.close();
    vi.advanceTimersByTime(400);
    expect(localStorage.getItem(RECOVERY_KEY_PREFIX + "doc-3")).toBeNull();
    stop();
  });

  it("reopens a file with its unsaved text, a draft under its library id, and says so", async () => {
    const cases = [
      { what: "file", record: { id: "x", path: "/home/ana/plan.md", name: "plan.md", source: onDisk + "\nTyped.\n" }, path: "/home/ana/plan.md", dirty: true },
      { what: "file gone", record: { id: "lib-2", path: "/home/ana/gone.md", name: "gone.md", source: "Kept.\n" }, path: null, dirty: false },
      { what: "draft", record: { id: "lib-3", path: null, name: "Untitled", source: "Draft.\n" }, path: null, dirty: false },
    ];
    for (const c of cases) {
      docActions.close();
      const said: string[] = [];
      await recoverDocument("crash", c.record, { openPath, say: (m) => said.push(m) });
      const doc = getDocState();
      expect(doc.screen, c.what).toBe("doc");
      expect(doc.source, c.what).toBe(c.record.source);
      expect(doc.path ?? null, c.what).toBe(c.path);
      expect(isDirty(doc), c.what).toBe(c.dirty);
      if (!c.path) expect(doc.id, c.what).toBe(c.record.id);
      expect(said, c.what).toEqual([RECOVERED_MESSAGE]);
    }
    // A second stop while reopening leaves the document closed.
    docActions.close();
    const said: string[] = [];
    await recoverDocument("again", cases[0]!.record, { openPath, say: (m) => said.push(m) });
    expect(getDocState().screen).toBe("home");
    expect(said).toEqual([RECOVERED_AGAIN_MESSAGE]);
  });
});
