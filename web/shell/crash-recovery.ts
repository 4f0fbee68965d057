// Bringing a document back after the window's page process ended (a crash,
// or the system taking its memory): the page keeps a record of its open
// document in local storage, and the host reloads the page with the address
// flag "recovered"; the new page reopens the document from the record, with
// its unsaved text, and says what happened.
import { getActiveEditChanged, getActiveEditSource } from "./action-slots";
import { getDocState, hasFile, settleRepair, subscribeDocState, docActions, type DocumentState } from "./store";
import { toast } from "./ui/toast";

export const RECOVERY_KEY_PREFIX = "recovery:";
export const RECORD_DELAY_MS = 400;
// While a block editor holds changed text, the record follows it this often.
export const EDITOR_RECORD_MS = 1000;

export const RECOVERED_MESSAGE = "The page stopped unexpectedly and was reloaded. Your document is back as you left it.";
export const RECOVERED_AGAIN_MESSAGE = "The page stopped again while reopening your document, so it was left closed.";

export interface RecoveryRecord {
  id: string;
  path: string | null;
  name: string;
  source: string;
}

export type RecoveryFlag = "crash" | "again";

/** The host's flag in the page's address, or null on an ordinary start. */
export function recoveryFlag(search: string): RecoveryFlag | null {
  const value = new URLSearchParams(search).get("recovered");
  return value === "crash" || value === "again" ? value : null;
}

/** What to keep of `doc`; `editing` is its text with the open block's changes, when there are any. */
export function recordOf(doc: DocumentState, editing: string | null = null): RecoveryRecord | null {
  if (doc.screen !== "doc") return null;
  return { id: doc.id, path: hasFile(doc) ? doc.path : null, name: doc.name, source: editing ?? doc.source };
}

function editingSource(): string | null {
  if (!getActiveEditChanged()) return null;
  try {
    return getActiveEditSource()?.() ?? null;
  } catch {
    return null;
  }
}

export function readRecord(storage: Storage, label: string): RecoveryRecord | null {
  try {
    const parsed: unknown = JSON.parse(storage.getItem(RECOVERY_KEY_PREFIX + label) ?? "null");
    if (!parsed || typeof parsed !== "object") return null;
    const r = parsed as Partial<RecoveryRecord>;
    if (typeof r.id !== "string" || typeof r.name !== "string" || typeof r.source !== "string") return null;
    if (r.path !== null && typeof r.path !== "string") return null;
    return { id: r.id, path: r.path, name: r.name, source: r.source };
  } catch {
    return null;
  }
}

/** Keeps the record of this window's document, a moment after each change. */
export function startRecoveryRecord(storage: Storage, label: string, delay = RECORD_DELAY_MS): () => void {
  const key = RECOVERY_KEY_PREFIX + label;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let last = "";
  const write = () => {
    timer = null;
    // The store holds only the first stretch of a text still being repaired;
    // the record keeps what it had until the whole comes.
    if (getDocState().repairing) return;
    const record = recordOf(getDocState(), editingSource());
    const text = record ? JSON.stringify(record) : "";
    if (text === last) return;
    last = text;
    try {
      if (record) storage.setItem(key, text);
      else storage.removeItem(key);
    } catch {
      // storage full or refused: recovery is a courtesy, never an error
    }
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

export interface RecoverDeps {
  openPath: (path: string) => Promise<void>;
  say: (message: string) => void;
}

/**
 * Reopens the recorded document after a reload for recovery: a file is read
 * again and the unsaved text laid over it; a document without a file comes
 * back under its library id. After a second stop the document stays closed.
 */
export async function recoverDocument(
  flag: RecoveryFlag,
  record: RecoveryRecord | null,
  deps: RecoverDeps,
): Promise<void> {
  if (flag === "again") {
    deps.say(RECOVERED_AGAIN_MESSAGE);
    return;
  }
  if (record) {
    if (record.path) {
      await deps.openPath(record.path);
      settleRepair();
      const now = getDocState();
      if (now.screen === "doc" && now.path === record.path) docActions.edit(record.source);
      else docActions.create(record.source, record.name, record.id);
    } else {
      docActions.create(record.source, record.name, record.id);
    }
  }
  deps.say(RECOVERED_MESSAGE);
}

/**
 * The desktop step: recovers when the address says so (then drops the flag
 * from the address), and from then on keeps the record.
 */
export function startCrashRecovery(
  windowLabel: () => Promise<string>,
  openPath: (path: string) => Promise<void>,
  win: Window = window,
): () => void {
  let stop: (() => void) | null = null;
  let live = true;
  const flag = recoveryFlag(win.location.search);
  void windowLabel().then(
    async (label) => {
      if (!live) return;
      const storage = win.localStorage;
      if (flag) {
        win.history.replaceState(win.history.state, "", win.location.pathname + win.location.hash);
        await recoverDocument(flag, readRecord(storage, label), { openPath, say: (m) => toast(m) });
      }
      if (live) stop = startRecoveryRecord(storage, label);
    },
    () => undefined,
  );
  return () => {
    live = false;
    stop?.();
  };
}
