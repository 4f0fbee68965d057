// The command registry: the menu's command ids, the handlers views register
// for them, the targets modules provide to the command map, and the news that
// what can act has changed. The map itself belongs to the app.
import { MENU_SPEC } from "@/menus/menu-spec";
import { parseMenuText, commandLines } from "@/menus/menu-text";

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
 * The actions the command map calls. The app wires the document actions;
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

const targets: Partial<CommandTargets> = {};

/** The app's own targets: each one stands until a module provides its own. */
export function provideDefaultCommandTargets(defaults: Partial<CommandTargets>): void {
  for (const [name, fn] of Object.entries(defaults) as [keyof CommandTargets, CommandTargets[keyof CommandTargets]][]) {
    if (!(name in targets)) (targets as Record<string, unknown>)[name] = fn;
  }
  notifyAvailability();
}

/** Whether a module has provided the target yet. */
export function hasCommandTarget(name: keyof CommandTargets): boolean {
  return targets[name] != null;
}

export function provideCommandTargets(provided: Partial<CommandTargets>): void {
  Object.assign(targets, provided);
  notifyAvailability();
}

export function callCommandTarget<K extends keyof CommandTargets>(name: K, ...args: Parameters<CommandTargets[K]>): void {
  const fn = targets[name] as ((...a: Parameters<CommandTargets[K]>) => unknown) | undefined;
  if (!fn) return;
  // The actions end every failure in a toast themselves; nothing escapes here.
  void Promise.resolve()
    .then(() => fn(...args))
    .catch(() => undefined);
}

// ---- Which handlers can act ---------------------------------------------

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

/** Whether some handler registered for the id can act now. */
export function handlerCanAct(id: string): boolean {
  return commandHandlers.get(id)?.some(handlerAvailable) ?? false;
}
