// What the page does with menu command ids: the command map
// (`commandActions`) over the registry of the ground, and, in a browser, the
// page's own shortcuts.
import { detectKeyPlatform, shortcutEntries, type KeyChord, type KeyPlatform } from "@/menus/shortcuts";
import { documentThemes } from "@/render/document-themes";
import { getSettings, setDocumentTheme, updateSettings } from "@/render/reading";
import {
  commitActiveEdit,
  focusedTextEditor,
  newDocument,
  openFile,
  pasteAsNew,
  redoCommand,
  saveAs,
  saveDocument,
  toggleSourceView,
  undoCommand,
} from "@/core/actions";
import { docActions, getDocState, type SidePanel } from "@/core/store";
import { findOrReplace } from "@/editor/find-state";
import {
  callCommandTarget as call,
  commandIds,
  hasCommandTarget,
  handlerCanAct,
  HELP_COMMAND_IDS,
  provideDefaultCommandTargets,
  runCommandHandlers,
  type CommandTargets,
} from "@/core/commands";

export * from "@/core/commands";

export { keyHint, formatChord, detectKeyPlatform, type KeyPlatform } from "@/menus/shortcuts";

const defaultTargets: Partial<CommandTargets> = {
  newDocument: () => newDocument(),
  openFile,
  pasteAsNew: () => pasteAsNew(),
  saveDocument,
  saveAs,
  undoCommand,
  redoCommand,
  toggleSourceView,
  findOrReplace,
  openInspector: () => {
    commitActiveEdit();
    if (getDocState().screen === "doc") docActions.inspector(true);
  },
};

provideDefaultCommandTargets(defaultTargets);

function toggleSide(panel: SidePanel): void {
  docActions.side(getDocState().side === panel ? null : panel);
}

// ---- The command map ------------------------------------------------------

export const commandActions: Readonly<Record<string, () => void>> = Object.freeze({
  new: () => call("newDocument"),
  open: () => call("openFile"),
  "paste-new": () => call("pasteAsNew"),
  save: () => call("saveDocument"),
  "save-as": () => call("saveAs"),
  "export-pdf": () => call("openInspector"),
  inspector: () => call("openInspector"),
  "export-html": () => call("exportHtml"),
  "export-docx": () => call("exportDocx"),
  "copy-rich": () => call("copyRich"),
  "copy-markdown": () => call("copyMarkdown"),
  undo: () => call("undoCommand"),
  redo: () => call("redoCommand"),
  find: () => call("findOrReplace", false),
  replace: () => call("findOrReplace", true),
  "focus-mode": () => updateSettings({ focus: !getSettings().focus }),
  "typewriter-mode": () => updateSettings({ typewriter: !getSettings().typewriter }),
  toolbar: () => updateSettings({ toolbar: !getSettings().toolbar }),
  ...Object.fromEntries(documentThemes.map((t) => [`theme-${t.id}`, () => setDocumentTheme(t.id)])),
  "toggle-source": () => call("toggleSourceView"),
  "panel-outline": () => docActions.chapters(),
  "panel-sources": () => toggleSide("sources"),
  appearance: () => toggleSide("appearance"),
});

/**
 * A "menu" event: views that registered for the id go first (the table
 * editor answers its table commands and its own undo), then the command map.
 * Ids with neither do nothing.
 */
export function runMenuCommand(id: string): void {
  if (runCommandHandlers(id)) return;
  commandActions[id]?.();
}

// ---- Which ids the page can act on --------------------------------------

/** The target each map entry calls; the entry is live only once it exists. */
const targetOf: Readonly<Record<string, keyof CommandTargets>> = {
  new: "newDocument",
  open: "openFile",
  "paste-new": "pasteAsNew",
  save: "saveDocument",
  "save-as": "saveAs",
  "export-pdf": "openInspector",
  inspector: "openInspector",
  "export-html": "exportHtml",
  "export-docx": "exportDocx",
  "copy-rich": "copyRich",
  "copy-markdown": "copyMarkdown",
  undo: "undoCommand",
  redo: "redoCommand",
  find: "findOrReplace",
  replace: "findOrReplace",
  "toggle-source": "toggleSourceView",
};

/** Ids the host acts on itself (or the system's own items); never disabled by the page. */
export const HOST_COMMAND_IDS: readonly string[] = ["new-window", "always-on-top", "fullscreen"];

/** Whether choosing the id would reach something that acts on it. */
export function commandAvailable(id: string): boolean {
  if (HOST_COMMAND_IDS.includes(id)) return true;
  if (handlerCanAct(id)) return true;
  if (!(id in commandActions)) return false;
  const target = targetOf[id];
  return target === undefined || hasCommandTarget(target);
}

/** The menu ids to show disabled: nothing acts on them yet. */
export function unavailableCommandIds(): string[] {
  return [...commandIds, ...HELP_COMMAND_IDS].filter((id) => !commandAvailable(id));
}

// ---- Browser shortcuts ----------------------------------------------------

export interface BrowserShortcut {
  key: string;
  shift: boolean;
  command: string;
}

/** ⌘ or Ctrl is always required. */
export const browserShortcuts: readonly BrowserShortcut[] = [
  { key: "s", shift: false, command: "save" },
  { key: "s", shift: true, command: "save-as" },
  { key: "o", shift: false, command: "open" },
  { key: "p", shift: false, command: "export-pdf" },
  { key: "/", shift: false, command: "toggle-source" },
  { key: "c", shift: true, command: "copy-rich" },
  { key: "o", shift: true, command: "panel-outline" },
  { key: "u", shift: true, command: "panel-sources" },
];

export interface KeyLike {
  key: string;
  code: string;
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

export type KeyDecision =
  | { kind: "command"; id: string }
  | { kind: "find"; replace: boolean }
  | { kind: "history"; redo: boolean };

const replaceChords = new Map<KeyPlatform, KeyChord | undefined>();
/** The menu's key for Find and Replace on the platform (Ctrl+H on Linux). */
function replaceChord(platform: KeyPlatform): KeyChord | undefined {
  if (!replaceChords.has(platform)) replaceChords.set(platform, shortcutEntries(platform).find((s) => s.id === "replace")?.chord);
  return replaceChords.get(platform);
}

/** Does the press match a letter chord of the menu (Cmd standing for Ctrl off macOS)? */
function pressMatches(e: KeyLike, chord: KeyChord | undefined, platform: KeyPlatform): boolean {
  if (!chord || !/^[A-Z]$/.test(chord.key) || e.code !== `Key${chord.key}`) return false;
  const has = (m: string) => chord.mods.includes(m as KeyChord["mods"][number]);
  const cmd = platform === "mac" ? has("Cmd") : false;
  const ctrl = platform === "mac" ? has("Ctrl") : has("Ctrl") || has("Cmd");
  return e.metaKey === cmd && e.ctrlKey === ctrl && e.altKey === has("Alt") && e.shiftKey === has("Shift");
}

/** What a key press does in a browser; null leaves it to the page. */
export function browserKeyDecision(
  e: KeyLike,
  ctx: { docShown: boolean; inEditor: boolean; inspector?: boolean; platform?: KeyPlatform },
): KeyDecision | null {
  if (e.key === "F8") return { kind: "command", id: "focus-mode" };
  if (e.key === "F9") return { kind: "command", id: "typewriter-mode" };
  const mod = e.metaKey || e.ctrlKey;
  if (mod && e.code === "KeyF" && ctx.docShown) return { kind: "find", replace: e.altKey };
  const platform = ctx.platform ?? "linux";
  if (ctx.docShown && pressMatches(e, replaceChord(platform), platform)) return { kind: "find", replace: true };
  if (!mod || e.altKey) return null;
  const key = e.key.toLowerCase();
  if (key === "z") return ctx.inEditor ? null : { kind: "history", redo: e.shiftKey };
  const row = browserShortcuts.find((s) => s.key === key && s.shift === e.shiftKey);
  // With no document to lay out, or the pages already shown, the browser's
  // own print dialog keeps Ctrl+P.
  if (row?.command === "export-pdf" && (!ctx.docShown || ctx.inspector)) return null;
  return row ? { kind: "command", id: row.command } : null;
}

export function runKeyDecision(d: KeyDecision): void {
  if (d.kind === "command") commandActions[d.id]?.();
  else if (d.kind === "find") call("findOrReplace", d.replace);
  else call(d.redo ? "redoCommand" : "undoCommand");
}

/** Installs the browser key handler (not in the embedded demo, not on the desktop). */
export function installBrowserKeys(target: Window = window): () => void {
  const onKey = (e: KeyboardEvent) => {
    const d = browserKeyDecision(e, {
      // Without a find to open, Ctrl+F stays the browser's own.
      docShown: getDocState().screen === "doc" && commandAvailable("find"),
      inEditor: focusedTextEditor() != null,
      inspector: getDocState().inspector,
      platform: detectKeyPlatform(),
    });
    if (!d) return;
    e.preventDefault();
    runKeyDecision(d);
  };
  target.addEventListener("keydown", onKey);
  return () => target.removeEventListener("keydown", onKey);
}
