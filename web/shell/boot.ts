// The steps `Workspace` takes when the page starts, each one a function that
// starts something and answers the function that undoes it. Kept apart from
// the component so each step can be driven alone.
import { applyTheme, setAppearanceSetter, subscribeSettings, subscribeSettingsWriteError, THEME_KEY } from "@/render/reading";
import { registerSettingsCommand } from "@/library/settings-command";
import { startDraftAutosave, syncLibraryEntry } from "@/core/library/store";
import {
  commitActiveEdit, confirmLeave, newDocument, openFile, openFilePath, pasteAsNew, redoCommand, saveAs,
  saveDocument, showFile, toggleSourceView, undoCommand,
} from "@/core/actions";
import { getActiveEditChanged, subscribeActiveEditChanged } from "@/core/action-slots";
import { desktopApi, onFileDrop, readDroppedFile, type OpenedFile } from "@/core/bridge";
import { installBrowserKeys, provideCommandTargets } from "./commands";
import { watchDisk } from "./disk-watch";
import { forgetRecovery, startCrashRecovery } from "./crash-recovery";
import { expectDocument, holdFirstScreen } from "./first-screen";
import { screenFacesReady } from "./screen-faces";
import { createEventInbox, type EventInbox, type Unlisten } from "@/core/host-inbox";
import { startMenuBridge } from "./menu-sync";
import { docActions, getDocState, hasFile, isDirty, subscribeDocState, type DocumentState } from "@/core/store";
import { toast, toastError } from "@/core/toast";
import { installWindowDrag } from "@/core/window-drag";
import { startMark } from "@/core/start-marks";

// The command map reaches the document actions through these targets.
provideCommandTargets({
  newDocument: () => newDocument(),
  openFile,
  pasteAsNew: () => pasteAsNew(),
  saveDocument,
  saveAs,
  undoCommand,
  redoCommand,
  toggleSourceView,
});

type Stop = () => void;

function all(stops: Stop[]): Stop {
  return () => {
    for (const stop of stops.splice(0).reverse()) {
      try {
        stop();
      } catch {
        // one failing teardown must not keep the others
      }
    }
  };
}

// ---- Theme -------------------------------------------------------------------

/** Applies the theme now, on every change of the system appearance and of the settings. */
export const SETTINGS_UNSTORED_MESSAGE =
  "Your preferences could not be stored. They hold in this window until it closes.";

/** Says once per page when storage refuses the preferences (they still hold in memory). */
export function sayUnstoredSettings(): Stop {
  let said = false;
  return subscribeSettingsWriteError(() => {
    if (said) return;
    said = true;
    toast(SETTINGS_UNSTORED_MESSAGE, "error");
  });
}

export function startTheme(win: Window = window): Stop {
  applyTheme();
  const media = typeof win.matchMedia === "function" ? win.matchMedia("(prefers-color-scheme: dark)") : null;
  const onMedia = () => applyTheme();
  media?.addEventListener?.("change", onMedia);
  const unsubscribe = subscribeSettings(() => applyTheme());
  // A theme chosen in another window of the same origin applies here too.
  const onStorage = (e: StorageEvent) => {
    if (e.key === THEME_KEY || e.key === null) applyTheme();
  };
  win.addEventListener("storage", onStorage);
  return () => {
    win.removeEventListener("storage", onStorage);
    media?.removeEventListener?.("change", onMedia);
    unsubscribe();
    win.document.documentElement.removeAttribute("data-theme");
  };
}

// ---- Window state ------------------------------------------------------------

export interface WindowReport {
  path: string | null;
  dirty: boolean;
  blank: boolean;
  title: string;
}

/**
 * What the host is told about this window. An open block editor holding
 * changed text counts as unsaved for a document with a file: that text is in
 * no store yet, and the host's quit question and edited mark must know.
 */
export function windowReport(doc: DocumentState, editorChanged: boolean): WindowReport {
  const home = doc.screen === "home";
  return {
    path: home ? null : doc.path,
    dirty: isDirty(doc) || (!home && hasFile(doc) && editorChanged),
    blank: home,
    title: home ? "Tolvane" : doc.name,
  };
}

export interface WindowStateSink {
  setWindowState(state: { path: string | null; dirty: boolean; blank: boolean }): Promise<void>;
  setTitle(title: string): Promise<void>;
}

/**
 * Reports after every change of screen, path, name or dirty state: at once,
 * or once `ready` settles. Until the path waiting for this window is open, a
 * report of the empty library screen would let the host route another file
 * into this window, and one of the two would be lost.
 */
export function startWindowState(sink: WindowStateSink = desktopApi, ready?: Promise<unknown>): Stop {
  let last = "";
  let held = ready !== undefined;
  const report = () => {
    if (held) return;
    const r = windowReport(getDocState(), getActiveEditChanged());
    const key = JSON.stringify(r);
    if (key === last) return;
    last = key;
    // Boot calls fail quietly: the host keeps what it knew.
    void sink.setWindowState({ path: r.path, dirty: r.dirty, blank: r.blank }).catch(() => undefined);
    void sink.setTitle(r.title).catch(() => undefined);
  };
  if (ready) {
    void ready.then(
      () => undefined,
      () => undefined,
    ).then(() => {
      held = false;
      report();
    });
  } else {
    report();
  }
  return all([subscribeDocState(report), subscribeActiveEditChanged(report)]);
}

// ---- Host wiring (desktop) -----------------------------------------------------

export interface HostWiringApi {
  onOpenPath(callback: (path: string) => void): Promise<Unlisten>;
  onCloseRequested(callback: () => boolean | Promise<boolean>): Promise<Unlisten>;
  onFileDrop(callback: (path: string) => void): Promise<Unlisten>;
  takePendingPath(): Promise<string | null>;
  openWindow(path: string | null, fresh?: boolean): Promise<void>;
}

export const defaultWiringApi: HostWiringApi = {
  onOpenPath: (cb) => desktopApi.onOpenPath(cb),
  onCloseRequested: (cb) => desktopApi.onCloseRequested(cb),
  onFileDrop: (cb) => onFileDrop(cb),
  takePendingPath: () => desktopApi.takePendingPath(),
  openWindow: (path, fresh) => desktopApi.openWindow(path, fresh),
};

/** Registration answers a promise; the listener goes once it has resolved. */
function whenListening(registration: Promise<Unlisten>): Stop {
  let stopped = false;
  let unlisten: Unlisten | null = null;
  registration.then(
    (u) => {
      if (stopped) u();
      else unlisten = u;
    },
    () => undefined,
  );
  return () => {
    stopped = true;
    unlisten?.();
  };
}

// "open-path" is listened to for the page's whole life: the host may send it
// the moment this window has reported an empty library screen, and a path
// that arrives between two registrations must still be opened.
let openPathInbox: EventInbox<string> | null = null;

export function openPathEvents(api: HostWiringApi = defaultWiringApi): EventInbox<string> {
  if (!openPathInbox) {
    openPathInbox = createEventInbox<string>((deliver) => whenListening(api.onOpenPath(deliver)));
  }
  return openPathInbox;
}

/** For tests: forgets the page-long listener. */
export function resetOpenPathEvents(): void {
  openPathInbox?.close();
  openPathInbox = null;
}

/**
 * The page's decision on a close request of its window: the open block is
 * committed and the draft written by `confirmLeave`, which asks before
 * unsaved changes are lost. True lets the host destroy the window.
 */
export async function decideClose(leave: () => Promise<boolean> = confirmLeave): Promise<boolean> {
  try {
    return await leave();
  } catch (error) {
    toastError(error);
    return false;
  }
}

/**
 * Menu, open-path, close requests and file drops, then the pending path.
 * Every listener is registered before the pending path is asked for.
 */
export function startHostWiring(
  api: HostWiringApi = defaultWiringApi,
  menu: () => Stop = startMenuBridge,
  onPendingSettled: (settled: Promise<void>) => void = () => undefined,
): Stop {
  const stops: Stop[] = [];
  stops.push(menu());
  stops.push(openPathEvents(api).attach((path) => void openFilePath(path)));
  stops.push(
    whenListening(
      api.onCloseRequested(async () => {
        const close = await decideClose();
        if (close) forgetRecovery();
        return close;
      }),
    ),
  );
  stops.push(
    whenListening(
      api.onFileDrop((path) => {
        if (getDocState().screen === "doc") void api.openWindow(path, false).catch(toastError);
        else void openFilePath(path);
      }),
    ),
  );
  let live = true;
  onPendingSettled(
    api.takePendingPath().then(
      async (path) => {
        startMark("tq-path");
        if (!live || !path) return;
        expectDocument();
        await openFilePath(path);
      },
      () => undefined,
    ),
  );
  stops.push(() => {
    live = false;
  });
  stops.push(installWindowDrag());
  return all(stops);
}

// ---- Browser steps ---------------------------------------------------------------

/**
 * Before the page unloads: a document with unsaved edits (the open block
 * counted) makes the browser ask; otherwise the draft is written.
 */
export function startLeaveGuard(win: Window = window): Stop {
  const onBeforeUnload = (e: BeforeUnloadEvent) => {
    try {
      commitActiveEdit();
    } catch {
      // the check below still runs
    }
    if (isDirty(getDocState())) {
      e.preventDefault();
      e.returnValue = "";
      return;
    }
    void syncLibraryEntry();
  };
  win.addEventListener("beforeunload", onBeforeUnload);
  return () => win.removeEventListener("beforeunload", onBeforeUnload);
}

function carriesFiles(e: DragEvent): boolean {
  return Array.from(e.dataTransfer?.types ?? []).includes("Files");
}

/** Opens the first file dropped on the window, after the discard question. */
export async function openDroppedFile(
  file: File,
  deps: { confirm: () => Promise<boolean>; read: (f: File) => Promise<OpenedFile>; show: (f: OpenedFile) => Promise<void> } = {
    confirm: confirmLeave,
    read: readDroppedFile,
    show: (f) => showFile(f),
  },
): Promise<void> {
  try {
    if (!(await deps.confirm())) return;
    await deps.show(await deps.read(file));
  } catch (error) {
    toastError(error);
  }
}

export function startBrowserFileDrop(win: Window = window): Stop {
  const onDragOver = (e: DragEvent) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    if (e.dataTransfer) e.dataTransfer.dropEffect = "copy";
  };
  const onDrop = (e: DragEvent) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    const file = e.dataTransfer?.files?.[0];
    if (file) void openDroppedFile(file);
  };
  win.addEventListener("dragover", onDragOver);
  win.addEventListener("drop", onDrop);
  return () => {
    win.removeEventListener("dragover", onDragOver);
    win.removeEventListener("drop", onDrop);
  };
}

// ---- The whole boot ------------------------------------------------------------------

export interface BootOptions {
  embedded: boolean;
  desktop: boolean;
}

/** Every step of the full program's boot except the initial document. */
export function bootSteps({ embedded, desktop }: BootOptions): Stop {
  if (embedded) return () => undefined;
  if (desktop) {
    setAppearanceSetter((appearance) => {
      desktopApi.setTheme(appearance).catch(() => {
        // The window keeps its previous appearance; the page itself is already themed.
      });
    });
  }
  startMark("tq-boot");
  const stops: Stop[] = [startTheme()];
  if (desktop) {
    // The library, like the document screen, is first drawn in its own faces.
    holdFirstScreen(screenFacesReady());
    let pendingOpened: Promise<void> | undefined;
    let recovered: Promise<void> | undefined;
    // Menu commands wait for the document the page starts with.
    let start = () => undefined as void;
    const started = new Promise<void>((resolve) => (start = resolve));
    stops.push(startHostWiring(defaultWiringApi, () => startMenuBridge(started), (settled) => {
      pendingOpened = settled;
      // A window made for a file shows that file first, never the library before it.
      holdFirstScreen(settled);
    }));
    stops.push(startWindowState(desktopApi, pendingOpened));
    stops.push(startCrashRecovery(() => desktopApi.windowLabel(), openFilePath, window, (settled) => (recovered = settled)));
    void Promise.allSettled([pendingOpened, recovered]).then(() => start());
    stops.push(registerSettingsCommand());
  } else {
    stops.push(installBrowserKeys());
  }
  stops.push(watchDisk());
  stops.push(startDraftAutosave());
  stops.push(sayUnstoredSettings());
  if (!desktop) {
    stops.push(startLeaveGuard());
    stops.push(startBrowserFileDrop());
  }
  return all(stops);
}

/**
 * The initial document of an embedded editor: created now. Whatever document
 * is shown when the editor goes is closed, with or without an initial one, so
 * coming back to the editor shows the library, not the old document.
 */
export function startInitialDocument(initial: { text: string; name: string } | undefined): Stop {
  if (initial) docActions.create(initial.text, initial.name);
  return () => docActions.close();
}
