// The desktop page's side of the native menu: "menu" events run the command
// map, the check marks are reported whenever they change and on focus, and
// Quit lets the page commit its open block and store its draft first.
import { appTone, documentThemeFor, getSettings, subscribeSettings, subscribeTheme, type ReadingSettings } from "@/render/reading";
import { syncLibraryEntry } from "@/core/library/store";
import { getActiveEditCommit } from "@/core/action-slots";
import { runMenuCommand, subscribeCommandAvailability, unavailableCommandIds } from "./commands";
import { desktopApi } from "@/core/desktop-api";
import { startDesktopCommands } from "./desktop-commands";
import { hostIpc } from "@/core/host-ipc";
import { flushSync } from "react-dom";
import { getDocState, isDirty, subscribeDocState, type DocView } from "@/core/store";

/** The host asks every window before Quit; the page answers when it is safe. */
export const BEFORE_QUIT_EVENT = "before-quit";
export const QUIT_READY_EVENT = "quit-ready";

/** The check items to show ticked, in the menu's report order. */
export function menuCheckIds(settings: ReadingSettings, view: DocView, docTheme: string): string[] {
  const on = [`theme-${docTheme}`];
  if (view === "source") on.push("toggle-source");
  if (settings.focus) on.push("focus-mode");
  if (settings.typewriter) on.push("typewriter-mode");
  if (settings.toolbar) on.push("toolbar");
  return on;
}

function currentChecks(): string[] {
  const settings = getSettings();
  return menuCheckIds(settings, getDocState().view, documentThemeFor(settings, appTone()));
}

/**
 * Reports the check marks at once, whenever they change and when the window
 * gains focus (the menu bar is shared, so the focused window's marks win).
 */
export function startMenuStateSync(
  send: (ids: string[], off: string[]) => unknown = (ids, off) => desktopApi.setMenuState(ids, off),
): () => void {
  let last = "";
  const report = (force: boolean) => {
    const ids = currentChecks();
    const off = unavailableCommandIds();
    const key = ids.join("&") + "|" + off.join("&");
    if (!force && key === last) return;
    last = key;
    void Promise.resolve()
      .then(() => send(ids, off))
      .catch(() => undefined);
  };
  report(true);
  const onChange = () => report(false);
  const onFocus = () => report(true);
  const stops = [
    subscribeSettings(onChange),
    subscribeTheme(onChange),
    subscribeDocState(onChange),
    subscribeCommandAvailability(onChange),
  ];
  if (typeof window !== "undefined") window.addEventListener("focus", onFocus);
  return () => {
    for (const stop of stops) stop();
    if (typeof window !== "undefined") window.removeEventListener("focus", onFocus);
  };
}

/**
 * Makes the page safe to quit: the block open in an editor is written into
 * the document, the draft into the library, and the window's state (now
 * counting that block) is reported before the host is told it may go on.
 */
export async function prepareForQuit(
  report: () => Promise<unknown> = () =>
    desktopApi.setWindowState({
      path: getDocState().path,
      dirty: isDirty(),
      blank: getDocState().screen === "home",
    }),
): Promise<void> {
  try {
    getActiveEditCommit()?.();
  } catch {
    // Go on: the draft and the report still matter.
  }
  await syncLibraryEntry().catch(() => false);
  await report().catch(() => undefined);
}

/**
 * Desktop wiring of the menu for one window; answers the function that undoes
 * it. Commands act on the document the page starts with (a file it was made
 * for, one brought back after a crash), so the page says it listens for them
 * only once `started` settles; the host holds the ones chosen before.
 */
export function startMenuBridge(started: Promise<unknown> = Promise.resolve()): () => void {
  const ipc = hostIpc();
  if (!ipc) return () => undefined;
  const stops: (() => void)[] = [];
  let live = true;
  void started.then(
    () => undefined,
    () => undefined,
  ).then(() => {
    if (!live) return;
    stops.push(ipc.listen("menu", (payload) => {
      // Drawn before the next key is handled (the cell a table command moves
      // to, say), so keys typed right after a command land where it put the caret.
      if (typeof payload === "string") flushSync(() => runMenuCommand(payload));
    }));
  });
  stops.push(() => {
    live = false;
  });
  stops.push(ipc.listen(BEFORE_QUIT_EVENT, () => {
    void prepareForQuit().finally(() => ipc.emit(QUIT_READY_EVENT, null).catch(() => undefined));
  }));
  stops.push(startDesktopCommands());
  stops.push(startMenuStateSync());
  return () => {
    for (const stop of stops.splice(0)) stop();
  };
}
