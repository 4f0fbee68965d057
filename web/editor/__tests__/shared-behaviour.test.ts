// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { EditorState, type Extension } from "@codemirror/state";
import { EditorView, runScopeHandlers } from "@codemirror/view";
import { redo, undo, undoDepth } from "@codemirror/commands";
import { placeCaret, defaultCaretPos, type CaretTarget } from "../caret";
import { blockEdgeKeymap } from "../edge-keymap";
import { doneOnBlur, keepEditorFocus } from "../blur";
import { bubbleWhenEmpty, REDO_EVENT, UNDO_EVENT } from "@/core/undo-fallthrough";
import { blockEditorExtensions, editorKeymap } from "../extensions";
import { closeContextMenu, openContextMenu } from "@/ui/context-menu";
import { liveMarkdownExtensions } from "../live";
import { liveField, visibleCaretPos } from "../live/field";

const views: EditorView[] = [];
function makeView(doc: string, extra: Extension[] = []) {
  const parent = document.createElement("div");
  document.body.appendChild(parent);
  const view = new EditorView({
    state: EditorState.create({ doc, extensions: [...blockEditorExtensions, ...extra] }),
    parent,
  });
  views.push(view);
  return view;
}
function press(view: EditorView, key: string, mods: Partial<KeyboardEventInit> = {}) {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...mods });
  return runScopeHandlers(view, event, "editor");
}

afterEach(() => {
  while (views.length) views.pop()!.destroy();
  document.body.innerHTML = "";
});

describe("placeCaret", () => {
  it.each<[CaretTarget, number, number]>([
    ["start", 0, 0],
    ["end", 11, 11],
    ["all", 11, 0],
    [4, 4, 4],
    [99, 11, 11],
    [-3, 0, 0],
  ])("target %j gives anchor %i and head %i", (target, anchor, head) => {
    const view = makeView("hello world");
    placeCaret(view, target);
    expect(view.state.selection.main.anchor).toBe(anchor);
    expect(view.state.selection.main.head).toBe(head);
  });

  it("applies the position map after choosing the position", () => {
    const view = makeView("**bold**");
    placeCaret(view, "end", (pos) => pos - 2);
    expect(view.state.selection.main.head).toBe(6);
  });

  // The rendered text of the block up to the press, and the source before the caret.
  it.each<[string, string, string, string]>([
    ["a list item", "- one\n- two words", "\none\ntwo wo", "- one\n- two wo"],
    ["a callout", "> [!NOTE]\n> Callout words\n> and more", "Note\nCallout words\nand mo", "> [!NOTE]\n> Callout words\n> and mo"],
    ["a link whose address holds its words", "[go](https://go.test/go) go on", "go go", "[go](https://go.test/go) go"],
  ])("a press on rendered text puts the caret on that character in the live editor: %s", (_name, source, before, expected) => {
    const view = makeView(source, [liveMarkdownExtensions("block")]);
    const rendered = before + "\n" + "rest of the rendered text";
    placeCaret(view, { x: 0, y: 0, rendered: { text: rendered, offset: before.length } }, (pos, v) => visibleCaretPos(v.state, liveField, pos));
    expect(view.state.selection.main.head).toBe(expected.length);
  });

  it("points start from the end when nothing is under them", () => {
    expect(defaultCaretPos({ x: 1, y: 1 }, 7)).toBe(7);
  });
});

describe("bubbleWhenEmpty and the undo keys", () => {
  it("undoes inside the editor while it has history, then bubbles one event", () => {
    const view = makeView("abc");
    const seen: string[] = [];
    document.body.addEventListener(UNDO_EVENT, () => seen.push(UNDO_EVENT));
    document.body.addEventListener(REDO_EVENT, () => seen.push(REDO_EVENT));
    view.dispatch({ changes: { from: 3, insert: "d" } });
    expect(press(view, "z", { ctrlKey: true })).toBe(true);
    expect(view.state.doc.toString()).toBe("abc");
    expect(seen).toEqual([]);
    expect(press(view, "z", { ctrlKey: true })).toBe(true);
    expect(seen).toEqual([UNDO_EVENT]);
  });

  it("redo keys on a fresh editor bubble tq-redo and change nothing", () => {
    const view = makeView("abc");
    const seen: string[] = [];
    document.body.addEventListener(REDO_EVENT, () => seen.push("redo"));
    press(view, "Z", { ctrlKey: true, shiftKey: true, keyCode: 90 });
    press(view, "y", { ctrlKey: true });
    expect(seen).toEqual(["redo", "redo"]);
    expect(view.state.doc.toString()).toBe("abc");
  });

  it("is handled in both cases", () => {
    const view = makeView("x");
    const cmd = bubbleWhenEmpty("custom", undo, undoDepth);
    let bubbled = 0;
    view.dom.parentElement!.addEventListener("custom", () => bubbled++);
    expect(cmd(view)).toBe(true);
    expect(bubbled).toBe(1);
    expect(bubbleWhenEmpty("custom", redo, () => 1)(view)).toBe(true);
    expect(bubbled).toBe(1);
  });

  it("the editor keymap has no comment toggle but keeps history bindings", () => {
    expect(editorKeymap.some((b) => b.key === "Mod-/")).toBe(false);
    expect(editorKeymap.some((b) => b.key === "Mod-z")).toBe(true);
  });
});

describe("blockEdgeKeymap", () => {
  it("Escape is done, Mod-Enter is after (done when not given)", () => {
    const calls: string[] = [];
    const withAfter = makeView("a", [
      blockEdgeKeymap(() => calls.push("done"), () => calls.push("leave"), () => calls.push("after")),
    ]);
    press(withAfter, "Escape");
    press(withAfter, "Enter", { ctrlKey: true });
    const noAfter = makeView("a", [blockEdgeKeymap(() => calls.push("done2"), () => undefined)]);
    press(noAfter, "Enter", { ctrlKey: true });
    expect(calls).toEqual(["done", "after", "done2"]);
  });

  // Geometry (caret on the same screen spot as the edge, screen lines) is
  // covered in the browser tests; here only the plain edge positions.
  it("horizontal arrows leave at the text's edges, never with a selection", () => {
    const leaves: number[] = [];
    const view = makeView("abc", [blockEdgeKeymap(() => undefined, (d) => leaves.push(d))]);
    view.dispatch({ selection: { anchor: 0 } });
    expect(press(view, "ArrowLeft")).toBe(true);
    view.dispatch({ selection: { anchor: 3 } });
    expect(press(view, "ArrowRight")).toBe(true);
    view.dispatch({ selection: { anchor: 0, head: 3 } });
    press(view, "ArrowRight");
    expect(leaves).toEqual([-1, 1]);
  });
});

describe("doneOnBlur", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    closeContextMenu();
  });

  function setup(focusInto: "edit" | "outside" | "none", menuOpen = false, windowFocused = true) {
    document.body.innerHTML =
      '<div class="tq-edit"><input id="a"></div><div class="tq-edit"><input id="b"></div><input id="c">';
    vi.spyOn(document, "hasFocus").mockReturnValue(windowFocused);
    if (menuOpen) openContextMenu({ x: 10, y: 10 }, "Insert", []);
    const done = vi.fn();
    doneOnBlur(done)();
    if (focusInto === "edit") (document.getElementById("b") as HTMLInputElement).focus();
    if (focusInto === "outside") (document.getElementById("c") as HTMLInputElement).focus();
    vi.runAllTimers();
    return done;
  }

  it.each([
    ["focus moved outside every editor", "outside", false, true, 1],
    ["focus went to the page body", "none", false, true, 1],
    ["focus moved into another editor part", "edit", false, true, 0],
    ["a context menu is open", "outside", true, true, 0],
    ["the window lost the focus", "outside", false, false, 0],
  ] as const)("%s → done called %i time(s)", (_name, into, menu, focused, calls) => {
    expect(setup(into, menu, focused)).toHaveBeenCalledTimes(calls);
  });

  it("waits for the timer before deciding", () => {
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    const done = vi.fn();
    doneOnBlur(done)();
    expect(done).not.toHaveBeenCalled();
    vi.runAllTimers();
    expect(done).toHaveBeenCalledOnce();
  });
});

describe("keepEditorFocus", () => {
  it.each([
    ['<div class="cm-content"><span id="t">x</span></div>', false],
    ['<input id="t">', false],
    ['<textarea id="t"></textarea>', false],
    ['<div class="frame"><span id="t">x</span></div>', true],
  ])("press on %s prevented: %s", (html, prevented) => {
    document.body.innerHTML = `<div class="tq-edit">${html}</div>`;
    const event = { target: document.getElementById("t"), preventDefault: vi.fn() };
    keepEditorFocus(event);
    expect(event.preventDefault).toHaveBeenCalledTimes(prevented ? 1 : 0);
  });
});
