// This window's in-memory copy of the library, read again after every write.
import { readAllRecords, runWriteTransaction, withLibraryDb, DOCS_STORE, FOLDERS_STORE, type LibraryStores } from "./library-db";
import type { LibraryEntry, LibraryFolder, LibrarySnapshot } from "./types";

export const EMPTY_SNAPSHOT: LibrarySnapshot = Object.freeze({ docs: [], folders: [], loaded: false });

let snapshot: LibrarySnapshot = EMPTY_SNAPSHOT;
const listeners = new Set<() => void>();
let started = false;

export function getLibrarySnapshot(): LibrarySnapshot {
  return snapshot;
}

function notify(): void {
  for (const listener of [...listeners]) listener();
}

function sortDocs(docs: LibraryEntry[]): LibraryEntry[] {
  return docs.sort((a, b) => b.updatedAt - a.updatedAt);
}

function sortFolders(folders: LibraryFolder[]): LibraryFolder[] {
  return folders.sort((a, b) => a.name.localeCompare(b.name));
}

/** Reads both stores and replaces the snapshot; on failure only `loaded` turns true. */
export async function reloadLibrary(): Promise<void> {
  try {
    const [docs, folders] = await withLibraryDb((db) =>
      Promise.all([
        readAllRecords<LibraryEntry>(db, DOCS_STORE),
        readAllRecords<LibraryFolder>(db, FOLDERS_STORE),
      ]),
    );
    snapshot = { docs: sortDocs(docs), folders: sortFolders(folders), loaded: true };
  } catch {
    snapshot = { ...snapshot, loaded: true };
  }
  notify();
}

/**
 * Runs `change` in one read-write transaction over both stores, then reads
 * the library again whether it committed or not. A failure rejects, so the
 * caller can tell the user; the database is left as it was.
 */
export async function libraryWrite<T>(change: (stores: LibraryStores) => T | Promise<T>): Promise<T> {
  try {
    return await withLibraryDb((db) => runWriteTransaction(db, change));
  } finally {
    await reloadLibrary();
  }
}

export function putLibraryEntry(entry: LibraryEntry): Promise<void> {
  return libraryWrite(({ docs }) => {
    docs.put(entry);
  });
}

/** Adds a listener; the first subscription of the page starts the first read. */
export function subscribeLibrary(listener: () => void): () => void {
  listeners.add(listener);
  if (!started) {
    started = true;
    void reloadLibrary();
  }
  return () => {
    listeners.delete(listener);
  };
}
