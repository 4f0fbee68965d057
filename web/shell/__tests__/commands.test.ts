// @vitest-environment jsdom
import { chordKey, shortcutEntries } from "@/menus/shortcuts";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { applyTheme, getSettings, resetReadingState, setAppearanceSetter, updateSettings } from "@/render/reading";
import {
  browserKeyDecision,
  browserShortcuts,
  commandActions,
  commandIds,
  installBrowserKeys,
  isCommandId,
  provideCommandTargets,
  registerCommandHandler,
  runMenuCommand,
  type CommandTargets,
  type KeyLike,
} from "../commands";
import { menuCheckIds } from "../menu-sync";
import { docActions, getDocState } from "@/core/store";

// The ids the page knows, as listed for the command map.
const SPEC_IDS = `new new-tab new-window open open-folder reopen-closed open-quickly clear-recent get-info
reveal-in-finder delete-file close close-all save save-as duplicate rename move-to revert browse-versions
reload-from-disk save-all import export-pdf export-html export-html-plain export-image export-docx export-odt
export-rtf export-epub export-latex export-mediawiki export-rst export-textile export-opml export-previous
export-overwrite-previous export-settings inspector page-setup print undo redo copy-image copy-plain
copy-markdown copy-html copy-unstyled copy-rich paste-plain paste-new select-block select-line select-scope
select-word jump-top jump-selection jump-bottom jump-line-start jump-line-end move-up move-down delete-block
delete-line delete-scope delete-word refresh-math line-endings-crlf line-endings-lf final-newline
indent-first-line visible-br preserve-line-breaks smart-punctuation smart-quotes smart-dashes spellcheck
upper-case lower-case capitalize find find-next find-previous replace replace-next heading-1 heading-2
heading-3 heading-4 heading-5 heading-6 paragraph heading-up heading-down table-insert table-row-above
table-row-below table-column-before table-column-after table-row-up table-row-down table-column-left
table-column-right table-row-delete table-column-delete table-copy table-prettify table-delete math-block
code-block code-copy code-indent alert-note alert-tip alert-important alert-warning alert-caution quote
ordered-list bullet-list task-list task-toggle task-complete task-incomplete indent outdent paragraph-before
paragraph-after link-reference footnote horizontal-line toc front-matter bold italic underline code
inline-math strike highlight superscript subscript comment link link-open link-copy image-insert
image-insert-local image-reveal image-open-browser image-zoom-25 image-zoom-33 image-zoom-50 image-zoom-67
image-zoom-80 image-zoom-100 image-zoom-150 image-zoom-200 image-syntax-markdown image-syntax-html
image-delete image-delete-file image-copy-to image-move-to image-copy-all image-move-all image-reload
image-root image-view clear-format toggle-source readonly focus-mode typewriter-mode toolbar sidebar outline
articles file-tree search-files word-count zoom-reset zoom-in zoom-out always-on-top fullscreen
command-palette preferences appearance panel-sources theme-default theme-github theme-gothic theme-newsprint
theme-night theme-pixyll theme-whitey`.split(/\s+/);

const ACTION_IDS = `new open paste-new save save-as export-pdf inspector export-html export-docx copy-rich
copy-markdown undo redo find replace focus-mode typewriter-mode toolbar theme-default theme-github
theme-gothic theme-newsprint theme-night theme-pixyll theme-whitey toggle-source panel-outline
panel-sources appearance`.split(/\s+/);

const flush = () => new Promise((r) => setTimeout(r, 0));

function recordTargets(): string[] {
  const calls: string[] = [];
  const names: (keyof CommandTargets)[] = [
    "newDocument", "openFile", "pasteAsNew", "saveDocument", "saveAs", "openInspector", "exportHtml",
    "exportDocx", "copyRich", "copyMarkdown", "undoCommand", "redoCommand", "findOrReplace", "toggleSourceView",
  ];
  provideCommandTargets(
    Object.fromEntries(
      names.map((n) => [n, (...args: unknown[]) => calls.push(args.length ? `${n}(${String(args[0])})` : n)]),
    ),
  );
  return calls;
}

beforeEach(() => {
  localStorage.clear();
  resetReadingState();
  setAppearanceSetter(() => undefined);
  docActions.create("# Doc\n");
});
afterEach(() => docActions.close());

describe("command ids and the command map", () => {
  it("knows the menu's ids less the help ids", () => {
    expect(commandIds).toHaveLength(198);
    expect([...commandIds].sort()).toEqual([...SPEC_IDS].sort());
    expect(isCommandId("help-markdown")).toBe(false);
    expect(isCommandId("table-row-above")).toBe(true);
  });

  it("acts on exactly its 29 ids, all menu ids but panel-outline", () => {
    expect(Object.keys(commandActions).sort()).toEqual([...ACTION_IDS].sort());
    for (const id of ACTION_IDS) if (id !== "panel-outline") expect(commandIds).toContain(id);
  });

  it.each([
    ["new", "newDocument"], ["open", "openFile"], ["paste-new", "pasteAsNew"], ["save", "saveDocument"],
    ["save-as", "saveAs"], ["export-pdf", "openInspector"], ["inspector", "openInspector"],
    ["export-html", "exportHtml"], ["export-docx", "exportDocx"], ["copy-rich", "copyRich"],
    ["copy-markdown", "copyMarkdown"], ["undo", "undoCommand"], ["redo", "redoCommand"],
    ["find", "findOrReplace(false)"], ["replace", "findOrReplace(true)"], ["toggle-source", "toggleSourceView"],
  ])("runs %s as %s", async (id, call) => {
    const calls = recordTargets();
    runMenuCommand(id);
    await flush();
    expect(calls).toEqual([call]);
  });

  it("toggles the reading modes and the panels", () => {
    runMenuCommand("focus-mode");
    runMenuCommand("toolbar");
    runMenuCommand("toolbar");
    expect([getSettings().focus, getSettings().toolbar, getSettings().typewriter]).toEqual([true, false, false]);
    runMenuCommand("panel-sources");
    expect(getDocState().side).toBe("sources");
    runMenuCommand("appearance");
    expect(getDocState().side).toBe("appearance");
    runMenuCommand("appearance");
    expect(getDocState().side).toBeNull();
    runMenuCommand("panel-outline");
    expect(getDocState().chapters).toBe(true);
  });

  it("sets the dark theme slot only with a separate dark theme in a dark tone", () => {
    runMenuCommand("theme-github");
    expect(getSettings().docTheme).toBe("github");
    updateSettings({ separateDarkTheme: true });
    applyTheme("dark");
    runMenuCommand("theme-night");
    expect(getSettings().docThemeDark).toBe("night");
    expect(getSettings().docTheme).toBe("github");
  });

  it("ignores ids without an entry unless a view registered for them", async () => {
    const calls = recordTargets();
    runMenuCommand("table-row-above");
    runMenuCommand("help-markdown");
    await flush();
    expect(calls).toEqual([]);
    const seen: string[] = [];
    const stop = registerCommandHandler("table-row-above", (id) => (seen.push(id), true));
    const stopUndo = registerCommandHandler("undo", () => true); // the table editor's own undo
    runMenuCommand("table-row-above");
    runMenuCommand("undo");
    await flush();
    expect(seen).toEqual(["table-row-above"]);
    expect(calls).toEqual([]);
    stop();
    stopUndo();
    runMenuCommand("table-row-above");
    runMenuCommand("undo");
    await flush();
    expect(seen).toHaveLength(1);
    expect(calls).toEqual(["undoCommand"]);
  });
});

describe("browser keys", () => {
  const key = (k: string, code: string, mods: Partial<KeyLike> = {}): KeyLike => ({
    key: k, code, metaKey: false, ctrlKey: true, altKey: false, shiftKey: false, ...mods,
  });
  it.each([
    [key("s", "KeyS"), true, { kind: "command", id: "save" }],
    [key("S", "KeyS", { shiftKey: true, ctrlKey: false, metaKey: true }), true, { kind: "command", id: "save-as" }],
    [key("z", "KeyZ"), true, null],
    [key("z", "KeyZ"), false, { kind: "history", redo: false }],
    [key("Z", "KeyZ", { shiftKey: true }), false, { kind: "history", redo: true }],
    [key("ƒ", "KeyF", { altKey: true }), false, { kind: "find", replace: true }],
    [key("s", "KeyS", { altKey: true }), false, null],
    [key("s", "KeyS", { ctrlKey: false }), false, null],
    [key("F8", "F8", { ctrlKey: false }), true, { kind: "command", id: "focus-mode" }],
    [key("F9", "F9", { ctrlKey: false }), false, { kind: "command", id: "typewriter-mode" }],
    [key("O", "KeyO", { shiftKey: true }), false, { kind: "command", id: "panel-outline" }],
    [key("/", "Slash"), true, { kind: "command", id: "toggle-source" }],
    [key("k", "KeyK"), false, null],
  ])("decides %j (in editor: %s)", (e, inEditor, decision) => {
    expect(browserKeyDecision(e, { docShown: true, inEditor })).toEqual(decision);
  });

  it("opens find with the replace row on the menu's Replace key, as the menu binds it", () => {
    const linux = shortcutEntries("linux").find((e) => e.id === "replace")!.chord;
    expect(chordKey(linux)).toBe("Ctrl+H");
    expect(browserKeyDecision(key("h", "KeyH"), { docShown: true, inEditor: true, platform: "linux" })).toEqual({ kind: "find", replace: true });
    expect(browserKeyDecision(key("h", "KeyH"), { docShown: false, inEditor: false, platform: "linux" })).toBeNull();
    // Shift+Ctrl+H stays Highlight's; on macOS ⌃H is left to the text field.
    expect(browserKeyDecision(key("H", "KeyH", { shiftKey: true }), { docShown: true, inEditor: true, platform: "linux" })).toBeNull();
    expect(browserKeyDecision(key("h", "KeyH"), { docShown: true, inEditor: true, platform: "mac" })).toBeNull();
  });

  it("leaves Ctrl+F to the browser on the library screen", () => {
    expect(browserKeyDecision(key("f", "KeyF"), { docShown: false, inEditor: false })).toBeNull();
  });

  it.each([
    [{ docShown: true, inEditor: false }, { kind: "command", id: "export-pdf" }],
    [{ docShown: true, inEditor: true, inspector: false }, { kind: "command", id: "export-pdf" }],
    [{ docShown: false, inEditor: false }, null],
    [{ docShown: true, inEditor: false, inspector: true }, null],
  ])("Ctrl+P in %j decides %j", (ctx, decision) => {
    expect(browserKeyDecision(key("p", "KeyP"), ctx)).toEqual(decision);
  });

  it("has one row per key and shift state", () => {
    const rows = browserShortcuts.map((r) => `${r.key}${r.shift}`);
    expect(new Set(rows).size).toBe(rows.length);
  });

  it("saves from inside an editor and leaves the editor its own undo", async () => {
    const calls = recordTargets();
    const stop = installBrowserKeys(window);
    const area = document.createElement("textarea");
    document.body.append(area);
    area.focus();
    const press = (k: string, code: string) => {
      const ev = new KeyboardEvent("keydown", { key: k, code, ctrlKey: true, bubbles: true, cancelable: true });
      area.dispatchEvent(ev);
      return ev.defaultPrevented;
    };
    expect(press("s", "KeyS")).toBe(true);
    expect(press("z", "KeyZ")).toBe(false);
    area.blur();
    document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "z", code: "KeyZ", ctrlKey: true, bubbles: true }));
    await flush();
    expect(calls).toEqual(["saveDocument", "undoCommand"]);
    stop();
    area.remove();
  });
});

describe("menu check marks", () => {
  it("lists the theme, then source view and the modes that are on", () => {
    const s = { ...getSettings(), focus: true, typewriter: false, toolbar: true };
    expect(menuCheckIds(s, "source", "night")).toEqual(["theme-night", "toggle-source", "focus-mode", "toolbar"]);
    expect(menuCheckIds(getSettings(), "canvas", "default")).toEqual(["theme-default"]);
  });
});
