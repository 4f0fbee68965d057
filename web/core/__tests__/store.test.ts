import fc from "fast-check";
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
import {
  HISTORY_LIMIT,
  HISTORY_UNIT_BUDGET,
  applyChange,
  changeUnits,
  revertChange,
} from "../undo-history";
import type { OpenedFile } from "../file-types";

function file(partial: Partial<OpenedFile> = {}): OpenedFile {
  return { name: "a.md", path: "/home/u/a.md", handle: null, mtime: 10, text: "# A\n", lineEnding: "lf", bom: false, ...partial };
}

/** The texts undo would show, oldest first: the history read back as whole texts. */
function pastTexts(): string[] {
  const { source, past } = getDocState();
  const texts: string[] = [];
  let text = source;
  for (let i = past.length - 1; i >= 0; i--) texts[i] = text = revertChange(text, past[i]);
  return texts;
}

/** The texts redo would show, nearest first. */
function futureTexts(): string[] {
  let text = getDocState().source;
  return getDocState().future.map((step) => (text = applyChange(text, step)));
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
    expect(pastTexts()).toEqual(["start"]);
    vi.advanceTimersByTime(300);
    docActions.edit("later", true);
    expect(pastTexts()).toEqual(["start", "text 10"]);
  });

  it("the run ends at undo, and at a non-coalescing edit; any edit clears redo", () => {
    docActions.create("a");
    docActions.edit("b", true);
    docActions.edit("c", true);
    expect(docActions.undo()).toBe(true);
    expect(getDocState().source).toBe("a");
    expect(futureTexts()).toEqual(["c"]);
    docActions.edit("d", true);
    expect(pastTexts()).toEqual(["a"]);
    expect(futureTexts()).toEqual([]);
    docActions.edit("e", false);
    docActions.edit("f", true);
    expect(pastTexts()).toEqual(["a", "d", "e"]);
  });

  it("COALESCE_MS is the limit: exactly 1200 ms apart does not merge", () => {
    docActions.create("a");
    docActions.edit("b", true);
    vi.advanceTimersByTime(COALESCE_MS);
    docActions.edit("c", true);
    expect(pastTexts()).toEqual(["a", "b"]);
  });
});

describe("undo history", () => {
  it("keeps the 200 newest texts; 200 undos succeed and the 201st answers false", () => {
    docActions.create("t0");
    for (let i = 1; i <= 250; i++) docActions.edit("t" + i);
    const past = pastTexts();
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
    expect(pastTexts()).toEqual(["a"]);
    expect(docActions.redo()).toBe(true);
    expect(getDocState().source).toBe("c");
    expect(pastTexts()).toEqual(["a", "b"]);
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
    expect(pastTexts().at(-1)).toBe("mine");
    expect(futureTexts()).toEqual([]);
  });

  it("a step costs its edit, not the document: 200 line edits of a large draft keep a few kilobytes", () => {
    const lines = Array.from({ length: 5_000 }, (_, i) => `Paragraph ${i} with some words in it.`);
    docActions.create(lines.join("\n"));
    const texts = [getDocState().source];
    for (let i = 0; i < 200; i++) {
      lines[(i * 7919) % lines.length] += ` edit ${i}`;
      docActions.edit(lines.join("\n"));
      texts.push(getDocState().source);
    }
    const { past } = getDocState();
    expect(past.reduce((n, step) => n + changeUnits(step), 0)).toBeLessThan(200 * 100);
    expect(pastTexts()).toEqual(texts.slice(0, -1));
  });

  it("is bounded in size: 200 steps that each replace a large document stay under the budget", () => {
    // 200 steps of 2 Mi units each would be 400 Mi units unbounded.
    const big = (i: number) => (i % 2 ? "x" : "y").repeat(1024 * 1024) + i;
    docActions.create(big(0));
    for (let i = 1; i <= 200; i++) docActions.edit(big(i));
    const { past, future } = getDocState();
    const units = [...past, ...future].reduce((n, step) => n + changeUnits(step), 0);
    expect(units).toBeLessThanOrEqual(HISTORY_UNIT_BUDGET);
    expect(past.length).toBeGreaterThan(0);
    expect(past.length).toBeLessThan(HISTORY_LIMIT);
    // The newest steps are the ones kept.
    expect(pastTexts().at(-1)).toBe(big(199));
    expect(docActions.undo()).toBe(true);
    expect(getDocState().source).toBe(big(199));
  });
});

// Random runs against a model that keeps whole texts, the simplest history
// that is plainly right: every text undo and redo would show must match it
// to the code unit, lone surrogates and all.
describe("undo history against a whole-text model", () => {
  type Op =
    | { kind: "edit"; at: number; cut: number; insert: string; coalesce: boolean }
    | { kind: "wait"; ms: number }
    | { kind: "undo" }
    | { kind: "redo" }
    | { kind: "reload"; text: string }
    | { kind: "revert" };

  const piece = fc
    .array(fc.constantFrom("a", "b", " ", "\n", "é", "😀", "\uD83D", "\uDE00"), { maxLength: 6 })
    .map((xs) => xs.join(""));
  const op: fc.Arbitrary<Op> = fc.oneof(
    { weight: 6, arbitrary: fc.record({ kind: fc.constant("edit" as const), at: fc.nat(), cut: fc.nat({ max: 4 }), insert: piece, coalesce: fc.boolean() }) },
    { weight: 2, arbitrary: fc.record({ kind: fc.constant("wait" as const), ms: fc.integer({ min: 0, max: 2 * COALESCE_MS }) }) },
    { weight: 3, arbitrary: fc.constant({ kind: "undo" as const }) },
    { weight: 2, arbitrary: fc.constant({ kind: "redo" as const }) },
    { weight: 1, arbitrary: fc.record({ kind: fc.constant("reload" as const), text: piece }) },
    { weight: 1, arbitrary: fc.constant({ kind: "revert" as const }) },
  );

  it("random edits, undos, redos, reloads and reverts give the model's texts", () => {
    fc.assert(
      fc.property(piece, fc.array(op, { maxLength: 60 }), (initial, ops) => {
        docActions.open(file({ text: initial }));
        const model = { source: initial, saved: initial, past: [] as string[], future: [] as string[], runAt: 0 };
        const replace = (text: string) => {
          model.past.push(model.source);
          if (model.past.length > HISTORY_LIMIT) model.past.shift();
          model.future = [];
          model.source = text;
        };
        for (const o of ops) {
          const src = model.source;
          switch (o.kind) {
            case "edit": {
              const at = o.at % (src.length + 1);
              const text = src.slice(0, at) + o.insert + src.slice(at + o.cut);
              docActions.edit(text, o.coalesce);
              if (text === src) break;
              const now = Date.now();
              const merge = o.coalesce && model.runAt !== 0 && now - model.runAt < COALESCE_MS && model.past.length > 0;
              model.runAt = o.coalesce ? now : 0;
              if (merge) {
                model.future = [];
                model.source = text;
              } else replace(text);
              break;
            }
            case "wait":
              vi.advanceTimersByTime(o.ms);
              break;
            case "undo": {
              const moved = model.past.length > 0;
              expect(docActions.undo()).toBe(moved);
              if (!moved) break;
              model.runAt = 0;
              model.future.unshift(model.source);
              model.source = model.past.pop()!;
              break;
            }
            case "redo": {
              const moved = model.future.length > 0;
              expect(docActions.redo()).toBe(moved);
              if (!moved) break;
              model.runAt = 0;
              model.past.push(model.source);
              model.source = model.future.shift()!;
              break;
            }
            case "reload":
              docActions.reload(o.text, 1);
              model.runAt = 0;
              replace(o.text);
              model.saved = o.text;
              break;
            case "revert":
              docActions.revert();
              model.runAt = 0;
              replace(model.saved);
              break;
          }
          expect(getDocState().source).toBe(model.source);
          expect(pastTexts()).toEqual(model.past);
          expect(futureTexts()).toEqual(model.future);
        }
      }),
      { numRuns: 300 },
    );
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
