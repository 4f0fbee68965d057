// Menu command ids and what the page does with them: the command map
// (`commandActions`), the handler registry (`commandHandlers`) and, in a
// browser, the page's own shortcuts.
import { MENU_SPEC } from "@/menus/menu-spec";
import { parseMenuText, commandLines } from "@/menus/menu-text";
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

export { keyHint, formatChord, detectKeyPlatform, type KeyPlatform } from "@/menus/shortcuts";

/** The Help menu's ids: the host may show them, the page never acts on them. */
export const HELP_COMMAND_IDS: readonly string[] = ["help-quick-start", "help-markdown", "help-shortcuts"];

/** Every command id of the menu text less the help ids (198). */
export const commandIds: readonly string[] = commandLines(parseMenuText(MENU_SPEC))
  .map((c) => c.id)
  .filter((id) => !HELP_COMMAND_IDS.includes(id));

const commandIdSet = new Set(commandIds);
export function isCommandId(key: string): boolean {
  return commandIdSet.has(key);
}

// ---- Handlers registered by views (the table editor) ------------------------

/** Answers true when it acted on the id. */
export type CommandHandler = (id: string) => boolean;

export const commandHandlers = new Map<string, CommandHandler[]>();

export interface CommandHandlerOptions {
  /**
   * Whether the handler can act now (say, only while a fitting editor has
   * the focus); the menu shows the item disabled while no handler can. Call
   * `commandAvailabilityChanged` when the answer may have changed.
   */
  available?: () => boolean;
}

const handlerAvailability = new WeakMap<CommandHandler, () => boolean>();

/** Adds a handler at the end of the id's list; answers the function that removes it. */
export function registerCommandHandler(id: string, handler: CommandHandler, options: CommandHandlerOptions = {}): () => void {
  const list = commandHandlers.get(id) ?? [];
  if (options.available) handlerAvailability.set(handler, options.available);
  commandHandlers.set(id, [...list, handler]);
  notifyAvailability();
  return () => {
    const now = commandHandlers.get(id) ?? [];
    const rest = now.filter((h) => h !== handler);
    if (rest.length) commandHandlers.set(id, rest);
    else commandHandlers.delete(id);
    notifyAvailability();
  };
}

/** Offers the id to its handlers in order; true when one acted. */
export function runCommandHandlers(id: string): boolean {
  for (const h of commandHandlers.get(id) ?? []) {
    try {
      if (h(id)) return true;
    } catch {
      // A failing view must not block the command map.
    }
  }
  return false;
}

// ---- Targets of the command map ----------------------------------------------

/**
 * The actions the command map calls. The document actions are wired here;
 * the modules that own the others register them with `provideCommandTargets`
 * when they load:
 * - PDF inspector: openInspector (the default below already opens it);
 * - exports and copies: exportHtml, exportDocx, copyRich, copyMarkdown;
 * Until a target is registered its commands show disabled (`commandAvailable`).
 */
export interface CommandTargets {
  newDocument(): unknown;
  openFile(): unknown;
  pasteAsNew(): unknown;
  saveDocument(): unknown;
  saveAs(): unknown;
  openInspector(): unknown;
  exportHtml(): unknown;
  exportDocx(): unknown;
  copyRich(): unknown;
  copyMarkdown(): unknown;
  undoCommand(): unknown;
  redoCommand(): unknown;
  findOrReplace(replace?: boolean): unknown;
  toggleSourceView(): unknown;
}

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

const targets: Partial<CommandTargets> = { ...defaultTargets };

export function provideCommandTargets(provided: Partial<CommandTargets>): void {
  Object.assign(targets, provided);
  notifyAvailability();
}

function call<K extends keyof CommandTargets>(name: K, ...args: Parameters<CommandTargets[K]>): void {
  const fn = targets[name] as ((...a: Parameters<CommandTargets[K]>) => unknown) | undefined;
  if (!fn) return;
  // The actions end every failure in a toast themselves; nothing escapes here.
  void Promise.resolve()
    .then(() => fn(...args))
    .catch(() => undefined);
}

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

const availabilityListeners = new Set<() => void>();

function notifyAvailability(): void {
  for (const listener of [...availabilityListeners]) listener();
}

/** Tells the menu that some handler's `available` answer may have changed. */
export function commandAvailabilityChanged(): void {
  notifyAvailability();
}

function handlerAvailable(handler: CommandHandler): boolean {
  const available = handlerAvailability.get(handler);
  try {
    return available ? available() : true;
  } catch {
    return false;
  }
}

/** Called whenever a handler or a target comes or goes. */
export function subscribeCommandAvailability(listener: () => void): () => void {
  availabilityListeners.add(listener);
  return () => {
    availabilityListeners.delete(listener);
  };
}

/** Whether choosing the id would reach something that acts on it. */
export function commandAvailable(id: string): boolean {
  if (HOST_COMMAND_IDS.includes(id)) return true;
  if (commandHandlers.get(id)?.some(handlerAvailable)) return true;
  if (!(id in commandActions)) return false;
  const target = targetOf[id];
  return target === undefined || targets[target] != null;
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
