// Notices when another program changes the shown document's file: every 2 s
// while the page is visible and on window focus. A clean document reloads; a
// document with unsaved edits gets the banner (DiskChangeBanner) instead.
import { repairDocument } from "@/check/repair";
import { fileMtime, rereadFile } from "@/core/bridge";
import { getActiveEditCommit } from "@/core/action-slots";
import { docActions, fileRefOf, getDocState, hasFile, isDirty, settleRepair } from "@/core/store";
import type { FileRef, OpenedFile } from "@/core/file-types";
import { toast } from "@/core/toast";
import { diskFormOf } from "@/core/file-bytes";

export const DISK_CHECK_MS = 2000;
export const RELOADED_MESSAGE = "The file changed on disk and was reloaded.";

export interface DiskWatchDeps {
  fileMtime(ref: FileRef): Promise<number | null>;
  rereadFile(ref: FileRef): Promise<OpenedFile | null>;
  commitActiveEdit(): void;
  pageHidden(): boolean;
  notify(message: string): void;
}

export const defaultDiskWatchDeps: DiskWatchDeps = {
  fileMtime,
  rereadFile,
  commitActiveEdit: () => getActiveEditCommit()?.(),
  pageHidden: () => typeof document !== "undefined" && document.visibilityState === "hidden",
  notify: (message) => {
    toast(message);
  },
};

export interface DiskWatcher {
  /** One check; resolves when it is done (or skipped). */
  check(): Promise<void>;
  /** Checks every DISK_CHECK_MS and on window focus until the answer is called. */
  start(): () => void;
}

export function createDiskWatcher(deps: DiskWatchDeps = defaultDiskWatchDeps): DiskWatcher {
  let checking = false;

  async function check(): Promise<void> {
    const doc = getDocState();
    // A text still being repaired is compared once its repair is done.
    if (checking || doc.screen !== "doc" || doc.mtime == null || !hasFile(doc) || doc.repairing || deps.pageHidden()) return;
    checking = true;
    try {
      const id = doc.id;
      const ref = fileRefOf(doc);
      const m = await deps.fileMtime(ref).catch(() => null);
      if (m == null || m === getDocState().mtime || m === getDocState().external?.mtime) return;
      const f = await deps.rereadFile(ref);
      if (!f || getDocState().id !== id) return;
      deps.commitActiveEdit();
      settleRepair();
      const now = getDocState();
      // Compare what the store would hold after reading the file: the store
      // keeps repaired text, so a file whose only difference is what the
      // repair changes has not changed for the user.
      const disk = repairDocument(f.text);
      if (disk === now.source) {
        docActions.keepMine(m);
      } else if (isDirty(now)) {
        // The disk still holds the last saved text (only its time moved, or it
        // went back): nothing to offer, and no banner to dismiss.
        if (disk === now.saved) docActions.keepMine(m);
        else docActions.external(f.text, m, diskFormOf(f));
      } else {
        docActions.reload(f.text, m, diskFormOf(f));
        deps.notify(RELOADED_MESSAGE);
      }
    } catch {
      // A failed read ends the check quietly; the next tick tries again.
    } finally {
      checking = false;
    }
  }

  function start(): () => void {
    const tick = () => void check();
    const timer = setInterval(tick, DISK_CHECK_MS);
    const hasWindow = typeof window !== "undefined";
    if (hasWindow) window.addEventListener("focus", tick);
    return () => {
      clearInterval(timer);
      if (hasWindow) window.removeEventListener("focus", tick);
    };
  }

  return { check, start };
}

/**
 * Runs the watcher while the store shows a document with this id; Workspace
 * calls it again whenever the id changes and calls the answer when it goes.
 */
export function watchDisk(deps?: DiskWatchDeps): () => void {
  return createDiskWatcher(deps).start();
}
