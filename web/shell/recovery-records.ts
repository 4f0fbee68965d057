// The records crash recovery keeps in local storage, shared by every window
// of the program. A window notes which document it shows (a small note under
// its label); the unsaved text is kept under the document itself (its path,
// or the draft's id), only while there is unsaved text, so a record can never
// be taken for another document, nor outlive the text it keeps.

export const RECOVERY_KEY_PREFIX = "recovery:";
const WINDOW_PREFIX = RECOVERY_KEY_PREFIX + "window:";
const TEXT_PREFIX = RECOVERY_KEY_PREFIX + "text:";
// Unsaved text of a document left closed after the page stopped twice: kept
// until the document is shown again, whichever window shows it.
const KEPT_PREFIX = RECOVERY_KEY_PREFIX + "kept:";

/** Longer texts are not copied into local storage (its room is a few megabytes for all windows). */
export const RECORD_TEXT_LIMIT = 1_000_000;

/** What a window shows. `kept` says whether its unsaved text (if any) has a record. */
export interface WindowNote {
  doc: string;
  id: string;
  path: string | null;
  name: string;
  /** The document had text that was not saved. */
  unsaved: boolean;
  /** Why that text has no record: too large, or local storage refused it. */
  lost: "too-large" | "refused" | null;
}

/** The unsaved text of one document. */
export interface TextRecord {
  doc: string;
  id: string;
  path: string | null;
  name: string;
  source: string;
}

/** The key a document's records go by: its path, or its draft id. */
export function docKeyOf(doc: { id: string; path: string | null }): string {
  return doc.path != null ? "file:" + doc.path : "draft:" + doc.id;
}

export const windowKey = (label: string) => WINDOW_PREFIX + label;
export const textKey = (doc: string) => TEXT_PREFIX + doc;
export const keptKey = (doc: string) => KEPT_PREFIX + doc;

function parse(storage: Storage, key: string): Record<string, unknown> | null {
  try {
    const value: unknown = JSON.parse(storage.getItem(key) ?? "null");
    return value && typeof value === "object" ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

const isText = (v: unknown): v is string => typeof v === "string";
const isPath = (v: unknown): v is string | null => v === null || typeof v === "string";

export function readWindowNote(storage: Storage, label: string): WindowNote | null {
  const r = parse(storage, windowKey(label));
  if (!r || !isText(r.doc) || !isText(r.id) || !isPath(r.path) || !isText(r.name) || typeof r.unsaved !== "boolean") return null;
  const lost = r.lost === "too-large" || r.lost === "refused" ? r.lost : null;
  return { doc: r.doc, id: r.id, path: r.path, name: r.name, unsaved: r.unsaved, lost };
}

/** The unsaved text of the document a note names; null when there is none, or it belongs to another. */
export function readTextRecord(storage: Storage, note: WindowNote): TextRecord | null {
  const r = parse(storage, textKey(note.doc));
  if (!r || r.doc !== note.doc || r.id !== note.id || !isPath(r.path) || !isText(r.name) || !isText(r.source)) return null;
  return { doc: note.doc, id: note.id, path: r.path, name: r.name, source: r.source };
}

/** Keeps a text for the next showing of its document; answers false when storage refused. */
export function keepTextRecord(storage: Storage, record: TextRecord): boolean {
  try {
    storage.setItem(keptKey(record.doc), JSON.stringify(record));
    return true;
  } catch {
    return false;
  }
}

/** The text kept for a document, or null. */
export function readKeptRecord(storage: Storage, doc: string): TextRecord | null {
  const r = parse(storage, keptKey(doc));
  if (!r || r.doc !== doc || !isText(r.id) || !isPath(r.path) || !isText(r.name) || !isText(r.source)) return null;
  return { doc, id: r.id, path: r.path, name: r.name, source: r.source };
}

/** Removes a key; answers false when storage refused. */
export function dropKey(storage: Storage, key: string): boolean {
  try {
    storage.removeItem(key);
    return true;
  } catch {
    return false;
  }
}

/**
 * Drops what an earlier window under this label left (a window label is
 * used again by later runs), and text records no window note names any more
 * (left by a program that was killed). Kept texts stay until their document
 * is shown.
 */
export function sweepRecords(storage: Storage, label: string): void {
  const note = readWindowNote(storage, label);
  if (note) dropKey(storage, textKey(note.doc));
  dropKey(storage, windowKey(label));
  const named = new Set<string>();
  const keys: string[] = [];
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i);
    if (key?.startsWith(RECOVERY_KEY_PREFIX)) keys.push(key);
  }
  for (const key of keys) {
    if (!key.startsWith(WINDOW_PREFIX)) continue;
    const other = readWindowNote(storage, key.slice(WINDOW_PREFIX.length));
    if (other) named.add(textKey(other.doc));
  }
  for (const key of keys) {
    if (key.startsWith(WINDOW_PREFIX) || key.startsWith(KEPT_PREFIX)) continue;
    // Text records nobody names, and records of the older per-window form.
    if (!named.has(key)) dropKey(storage, key);
  }
}
