// Bringing a document back after the window's page process ended (a crash,
// or the system taking its memory): the page notes which document it shows
// and keeps its unsaved text (recovery-records), and the host reloads the
// page with the address flag "recovered"; the new page reopens that document,
// with its unsaved text when it could be kept, and says plainly what it did.
import { getActiveEditChanged, getActiveEditSource } from "@/core/action-slots";
import {
  RECORD_TEXT_LIMIT, docKeyOf, dropKey, keepTextRecord, keptKey, readKeptRecord, readTextRecord, readWindowNote,
  sweepRecords, textKey, windowKey, type TextRecord, type WindowNote,
} from "./recovery-records";
import { getDocState, hasFile, isDirty, settleRepair, subscribeDocState, docActions } from "@/core/store";
import { toast } from "@/core/toast";

export { RECOVERY_KEY_PREFIX, RECORD_TEXT_LIMIT, readWindowNote, readTextRecord } from "./recovery-records";
export type { TextRecord, WindowNote } from "./recovery-records";

export const RECORD_DELAY_MS = 400;
// While a block editor holds changed text, the record follows it this often.
export const EDITOR_RECORD_MS = 1000;

const STOPPED = "The page stopped unexpectedly and was reloaded.";
export const RECOVERED_MESSAGE = STOPPED + " Your document is back as you left it.";
export const RECOVERED_HOME_MESSAGE = STOPPED;
export const RECOVERED_AGAIN_MESSAGE = "The page stopped again while reopening your document, so it was left closed.";
export const keptAfterAgain = (name: string) =>
  `The page stopped again while reopening “${name}”, so it was left closed. ` +
  "Its unsaved changes are kept and come back when you open it again.";
export const keptTextBack = (name: string) => `The unsaved changes to “${name}” kept when the page stopped are back.`;

export const recoveredWithoutText = (name: string, hasFileOnDisk: boolean) =>
  `${STOPPED} The unsaved changes to “${name}” could not be kept, ` +
  (hasFileOnDisk ? "so it is shown as last saved." : "so it was left closed; its last version is in the library.");
export const notReopened = (name: string) => `${STOPPED} “${name}” could not be opened again.`;
export const tooLargeToKeep = (name: string) =>
  `“${name}” is too large to keep a copy for recovery. Save often: if the page stops, unsaved changes are lost.`;
export const refusedToKeep = (name: string) =>
  `A copy of “${name}” for recovery could not be stored. Save often: if the page stops, unsaved changes are lost.`;

export type RecoveryFlag = "crash" | "again";

/** The host's flag in the page's address, or null on an ordinary start. */
export function recoveryFlag(search: string): RecoveryFlag | null {
  const value = new URLSearchParams(search).get("recovered");
  return value === "crash" || value === "again" ? value : null;
}

function editingSource(): string | null {
  if (!getActiveEditChanged()) return null;
  try {
    return getActiveEditSource()?.() ?? null;
  } catch {
    return null;
  }
}

/**
 * Keeps this window's note and its document's unsaved text, a moment after
 * each change. A text that cannot be kept is said once per document, and its
 * older record dropped, so recovery never brings back stale text.
 */
export function startRecoveryRecord(
  storage: Storage,
  label: string,
  delay = RECORD_DELAY_MS,
  say: (message: string) => void = (m) => toast(m, "error"),
): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let lastNote = "";
  let lastText = "";
  let shownDoc: string | null = null;
  const warned = new Set<string>();

  const put = (key: string, value: string): boolean => {
    try {
      storage.setItem(key, value);
      return true;
    } catch {
      return false;
    }
  };
  const warn = (doc: string, message: string) => {
    if (warned.has(doc)) return;
    warned.add(doc);
    say(message);
  };

  const write = () => {
    timer = null;
    // The store holds only the first stretch of a text still being repaired;
    // the records keep what they had until the whole comes.
    const doc = getDocState();
    if (doc.repairing) return;
    if (doc.screen !== "doc") {
      if (shownDoc) dropKey(storage, textKey(shownDoc));
      // Also at the first look: a note left by the page before (which stopped while reopening).
      if (lastNote !== "none") lastNote = dropKey(storage, windowKey(label)) ? "none" : "";
      shownDoc = null;
      lastText = "";
      return;
    }
    const key = docKeyOf(doc);
    if (shownDoc && shownDoc !== key) {
      dropKey(storage, textKey(shownDoc));
      lastText = "";
    }
    shownDoc = key;
    const editing = editingSource();
    const source = editing ?? doc.source;
    // A draft's text lives in the library, written a moment after each change; the record covers that moment.
    const unsaved = editing != null || (hasFile(doc) ? isDirty(doc) : true);
    let lost: WindowNote["lost"] = null;
    let text = "";
    if (unsaved) {
      const record: TextRecord = { doc: key, id: doc.id, path: doc.path, name: doc.name, source };
      if (source.length > RECORD_TEXT_LIMIT) lost = "too-large";
      else text = JSON.stringify(record);
    }
    const note: WindowNote = { doc: key, id: doc.id, path: doc.path, name: doc.name, unsaved, lost };
    // The note goes first: a text record is only ever read through the note naming it.
    const noteText = JSON.stringify(note);
    if (noteText !== lastNote) {
      if (!put(windowKey(label), noteText)) {
        lastNote = "";
        warn(key, refusedToKeep(doc.name));
        return;
      }
      lastNote = noteText;
    }
    if (text === lastText) return;
    if (text === "" || put(textKey(key), text)) {
      if (text === "") dropKey(storage, textKey(key));
      lastText = text;
    } else {
      // Never leave an older text behind to be taken for this one.
      dropKey(storage, textKey(key));
      lastText = "";
      const refused: WindowNote = { ...note, lost: "refused" };
      lastNote = put(windowKey(label), JSON.stringify(refused)) ? JSON.stringify(refused) : "";
      warn(key, refusedToKeep(doc.name));
    }
    if (lost === "too-large") warn(key, tooLargeToKeep(doc.name));
  };
  const schedule = () => {
    if (timer == null) timer = setTimeout(write, delay);
  };
  const unsubscribe = subscribeDocState(schedule);
  // Typing inside a block changes no store until the block is left.
  const editing = setInterval(() => {
    if (getActiveEditChanged()) schedule();
  }, EDITOR_RECORD_MS);
  schedule();
  return () => {
    unsubscribe();
    clearInterval(editing);
    if (timer != null) clearTimeout(timer);
  };
}

/**
 * Lays a kept text over its document as soon as any window shows it again
 * (one undo step back to the file's text), then drops it.
 */
export function restoreKeptText(storage: Storage, say: (message: string) => void): () => void {
  let shown = "";
  const look = () => {
    const doc = getDocState();
    const key = doc.screen === "doc" ? docKeyOf(doc) : "";
    if (key === shown) return;
    shown = key;
    if (!key || !readKeptRecord(storage, key)) return;
    // After the action that showed it, not inside its listener call.
    queueMicrotask(() => {
      const now = getDocState();
      const record = readKeptRecord(storage, key);
      if (now.screen !== "doc" || docKeyOf(now) !== key || !record) return;
      settleRepair();
      docActions.edit(record.source);
      dropKey(storage, keptKey(key));
      say(keptTextBack(now.name));
    });
  };
  look();
  return subscribeDocState(look);
}

/** Drops this window's records: the page is going away on purpose. */
export function dropWindowRecords(storage: Storage, label: string): void {
  const note = readWindowNote(storage, label);
  if (note) dropKey(storage, textKey(note.doc));
  dropKey(storage, windowKey(label));
}

let stopRecording: (() => void) | null = null;

/** The window is about to close on the user's word: its records go with it. */
export function forgetRecovery(): void {
  stopRecording?.();
}

export interface RecoverDeps {
  /** Opens a file (a failure is said by it, and leaves another document or none shown). */
  openPath: (path: string) => Promise<void>;
  say: (message: string) => void;
  /** Keeps a text for the next showing of its document; false when it could not be kept. */
  keep: (record: TextRecord) => boolean;
}

/**
 * Reopens the document a window's note names after a reload for recovery: a
 * file is read again and its unsaved text laid over it; a draft comes back
 * from its record under its library id. What cannot come back is said.
 * After a second stop the document stays closed (it may be what stops the
 * page), and its unsaved text is kept for when it is shown again.
 */
export async function recoverDocument(
  flag: RecoveryFlag,
  note: WindowNote | null,
  record: TextRecord | null,
  deps: RecoverDeps,
): Promise<void> {
  if (flag === "again") {
    deps.say(record && deps.keep(record) ? keptAfterAgain(record.name) : RECOVERED_AGAIN_MESSAGE);
    return;
  }
  if (!note) {
    deps.say(RECOVERED_HOME_MESSAGE);
    return;
  }
  if (note.path) {
    await deps.openPath(note.path);
    settleRepair();
    const now = getDocState();
    const shown = now.screen === "doc" && now.path === note.path;
    if (record) {
      if (shown) docActions.edit(record.source);
      // The file is gone: its unsaved text comes back as a draft under the same name.
      else docActions.create(record.source, record.name, record.id);
      deps.say(RECOVERED_MESSAGE);
    } else if (!shown) {
      deps.say(notReopened(note.name));
    } else {
      deps.say(note.unsaved ? recoveredWithoutText(note.name, true) : RECOVERED_MESSAGE);
    }
    return;
  }
  if (record) {
    docActions.create(record.source, record.name, record.id);
    deps.say(RECOVERED_MESSAGE);
  } else {
    deps.say(recoveredWithoutText(note.name, false));
  }
}

/**
 * The desktop step: recovers when the address says so (then drops the flag
 * from the address), and from then on keeps the records. An ordinary start
 * first drops what an earlier window under the same label left.
 */
export function startCrashRecovery(
  windowLabel: () => Promise<string>,
  openPath: (path: string) => Promise<void>,
  win: Window = window,
  onSettled: (settled: Promise<void>) => void = () => undefined,
): () => void {
  let stop: (() => void) | null = null;
  let live = true;
  let label: string | null = null;
  const flag = recoveryFlag(win.location.search);
  const storage = win.localStorage;
  // Leaving on purpose (the window closed, the page reloaded): nothing to recover.
  const onPageHide = () => {
    stop?.();
    stop = null;
    if (label != null) dropWindowRecords(storage, label);
  };
  stopRecording = onPageHide;
  win.addEventListener("pagehide", onPageHide);
  const settled = windowLabel().then(
    async (name) => {
      if (!live) return;
      label = name;
      if (flag) {
        win.history.replaceState(win.history.state, "", win.location.pathname + win.location.hash);
        const note = readWindowNote(storage, name);
        const record = note ? readTextRecord(storage, note) : null;
        const keep = (r: TextRecord) => keepTextRecord(storage, r);
        await recoverDocument(flag, note, record, { openPath, say: (m) => toast(m), keep });
      } else {
        sweepRecords(storage, name);
      }
      if (!live) return;
      const stopRecord = startRecoveryRecord(storage, name);
      const stopRestore = restoreKeptText(storage, (m) => toast(m));
      stop = () => {
        stopRecord();
        stopRestore();
      };
    },
    () => undefined,
  );
  // Settles once the document is back (or what could not come back is said).
  onSettled(settled.catch(() => undefined));
  return () => {
    live = false;
    win.removeEventListener("pagehide", onPageHide);
    if (stopRecording === onPageHide) stopRecording = null;
    stop?.();
  };
}
