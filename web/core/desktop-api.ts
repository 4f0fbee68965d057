// The host's window services, one method each. Desktop only: callers test
// `isDesktop` first; every method answers a promise.
import { hostIpc, type HostIpc } from "./host-ipc";
import { SHELL_COMMANDS, SHELL_EVENTS } from "./shell-services";
import { startPath } from "./start-document";
import { menuStatePayload } from "./text-decode";

export interface PeekRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface WindowStateReport {
  path: string | null;
  dirty: boolean;
  blank: boolean;
}

/** The start of a linked page as the host read it (`fetch_page`). */
export interface FetchedPage {
  url: string;
  html: string;
  frameOptions: string | null;
  policy: string | null;
}

type Unlisten = () => void;

function host(): HostIpc {
  const ipc = hostIpc();
  if (!ipc) throw new Error("The desktop host is not available.");
  return ipc;
}

async function call<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> {
  return host().invoke<T>(command, args);
}

async function listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten> {
  return host().listen(event, handler);
}

/** The paths of a drop event; the host sends {paths} (a bare list is taken too). */
export function dropPaths(payload: unknown): string[] {
  const list = Array.isArray(payload)
    ? payload
    : payload && typeof payload === "object" && Array.isArray((payload as { paths?: unknown }).paths)
      ? (payload as { paths: unknown[] }).paths
      : [];
  return list.filter((p): p is string => typeof p === "string" && p.length > 0);
}

export const desktopApi = {
  takePendingPath: async (): Promise<string | null> => {
    const early = await startPath();
    if (early !== undefined) return early;
    return (await call<string | null>("take_pending_path")) ?? null;
  },
  setWindowState: async (state: WindowStateReport): Promise<void> => {
    await call("set_window_state", { path: state.path, dirty: state.dirty, blank: state.blank });
  },
  openWindow: async (path: string | null, fresh = false): Promise<void> => {
    await call("open_window", { path, fresh });
  },
  openTab: async (path: string | null, fresh = false): Promise<void> => {
    await call("open_tab", { path, fresh });
  },
  takeFresh: async (): Promise<unknown> => call("take_fresh"),
  /** Runs the view's own Copy: the page gets a trusted copy event. */
  copyPage: async (): Promise<void> => {
    await call("copy_page");
  },
  windowLabel: async (): Promise<string> => call<string>(SHELL_COMMANDS.windowLabel),
  /** `local`: the reader agreed to show an address of this computer or its network. */
  openPeek: async (url: string, rect: PeekRect, local = false): Promise<void> => {
    await call("open_peek", { url, x: rect.x, y: rect.y, width: rect.width, height: rect.height, local });
  },
  placePeek: async (rect: PeekRect, visible: boolean): Promise<void> => {
    await call("place_peek", { x: rect.x, y: rect.y, width: rect.width, height: rect.height, visible });
  },
  closePeek: async (): Promise<void> => {
    await call("close_peek");
  },
  fetchPage: async (url: string): Promise<FetchedPage> => call<FetchedPage>("fetch_page", { url }),
  close: async (): Promise<void> => {
    await call(SHELL_COMMANDS.windowClose);
  },
  broadcast: async (event: string): Promise<void> => {
    await host().emit(event);
  },
  onBroadcast: (event: string, callback: () => void): Promise<Unlisten> => listen(event, () => callback()),
  setTitle: async (title: string): Promise<void> => {
    await call(SHELL_COMMANDS.windowSetTitle, { title });
  },
  setTheme: async (theme: "light" | "dark" | null): Promise<void> => {
    await call(SHELL_COMMANDS.windowSetTheme, { theme });
  },
  setMenuState: async (checked: readonly string[], off: readonly string[] = []): Promise<void> => {
    const label = await call<string>(SHELL_COMMANDS.windowLabel);
    await host().emit("menu-state", menuStatePayload(label, checked, off));
  },
  onMenu: (callback: (id: string) => void): Promise<Unlisten> =>
    listen("menu", (payload) => {
      if (typeof payload === "string") callback(payload);
    }),
  onOpenPath: (callback: (path: string) => void): Promise<Unlisten> =>
    listen("open-path", (payload) => {
      if (typeof payload === "string" && payload) callback(payload);
    }),
  /**
   * The host refuses every close request of the window and tells the page;
   * the callback decides, and true destroys the window. Requests that arrive
   * while the callback is still deciding are ignored, so one question shows.
   */
  onCloseRequested: (callback: () => boolean | Promise<boolean>): Promise<Unlisten> => {
    let deciding = false;
    return listen(SHELL_EVENTS.closeRequested, () => {
      if (deciding) return;
      deciding = true;
      Promise.resolve()
        .then(callback)
        .then(async (ok) => {
          if (ok) await call(SHELL_COMMANDS.windowDestroy);
        })
        .catch(() => undefined)
        .finally(() => {
          deciding = false;
        });
    });
  },
};

/** Calls back with the first path of each file drop on this window. */
export function onFileDrop(callback: (path: string) => void): Promise<Unlisten> {
  return listen(SHELL_EVENTS.fileDrop, (payload) => {
    const [first] = dropPaths(payload);
    if (first) callback(first);
  });
}
