// What the desktop page adds to the command map: Close, Open Recent (filled
// from the library's files, newest first) with Clear Items, and the few keys
// the web view would otherwise take for its own editing commands before the
// menu's accelerators see them.
import { getLibrarySnapshot, subscribeLibrary, type LibrarySnapshot } from "@/core/library/store";
import { focusedTextEditor } from "@/core/actions";
import { registerCommandHandler, runMenuCommand } from "./commands";
import { desktopApi } from "@/core/desktop-api";
import { hostIpc } from "@/core/host-ipc";

/** How many files Open Recent lists. */
export const RECENT_LIMIT = 10;
const CLEARED_KEY = "recent-cleared";

function clearedAt(): number {
  try {
    return Number(localStorage.getItem(CLEARED_KEY) ?? 0) || 0;
  } catch {
    return 0;
  }
}

/** The paths Open Recent shows: library files touched since the last Clear Items, newest first. */
export function recentPaths(snapshot: LibrarySnapshot, since: number, limit = RECENT_LIMIT): string[] {
  const out: string[] = [];
  for (const entry of snapshot.docs) {
    if (entry.path == null || !entry.path.startsWith("/") || entry.updatedAt <= since) continue;
    if (!out.includes(entry.path)) out.push(entry.path);
    if (out.length === limit) break;
  }
  return out;
}

/** The "menu-recent" payload: one pair per path, in order. */
export function recentPayload(paths: readonly string[]): string {
  const params = new URLSearchParams();
  for (const path of paths) params.append("p", path);
  return params.toString();
}

function startRecentSync(): () => void {
  const ipc = hostIpc();
  if (!ipc) return () => undefined;
  let last: string | null = null;
  const report = (force: boolean) => {
    const payload = recentPayload(recentPaths(getLibrarySnapshot(), clearedAt()));
    if (!force && payload === last) return;
    last = payload;
    void ipc.emit("menu-recent", payload).catch(() => undefined);
  };
  const stopLibrary = subscribeLibrary(() => report(false));
  // The menu is shared by every window: the focused one's list wins.
  const onFocus = () => report(true);
  window.addEventListener("focus", onFocus);
  report(true);
  const stopClear = registerCommandHandler("clear-recent", () => {
    try {
      localStorage.setItem(CLEARED_KEY, String(Date.now()));
    } catch {
      // Without storage the list still empties until the next change.
    }
    report(true);
    return true;
  });
  return () => {
    stopLibrary();
    stopClear();
    window.removeEventListener("focus", onFocus);
  };
}

/** Keys the page must take itself on the desktop: the view switch and undo outside editors. */
export function desktopKeyCommand(e: KeyboardEvent, inEditor: boolean): string | null {
  if (!e.ctrlKey || e.altKey || e.metaKey) return null;
  if (e.key === "/" && !e.shiftKey) return "toggle-source";
  const key = e.key.toLowerCase();
  if (!inEditor && key === "z") return e.shiftKey ? "redo" : "undo";
  return null;
}

/** Installs the desktop page's own commands; answers the function that removes them. */
export function startDesktopCommands(): () => void {
  const stops = [
    registerCommandHandler("close", () => {
      void desktopApi.close().catch(() => undefined);
      return true;
    }),
    startRecentSync(),
  ];
  const onKey = (e: KeyboardEvent) => {
    const id = desktopKeyCommand(e, focusedTextEditor() != null);
    if (!id) return;
    e.preventDefault();
    runMenuCommand(id);
  };
  window.addEventListener("keydown", onKey);
  stops.push(() => window.removeEventListener("keydown", onKey));
  return () => {
    for (const stop of stops) stop();
  };
}
