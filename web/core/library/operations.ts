// Folder and entry operations of the library screens. Each one is a single
// read-write transaction that reads the current record, changes it and puts
// it back, so a newer record written by another window is never replaced by
// this window's older copy. Failures reject; the caller reports them.
import { requestResult, withLibraryDb, readAllRecords, DOCS_STORE } from "./library-db";
import { libraryWrite } from "./snapshot";
import type { LibraryEntry, LibraryFolder } from "./types";

async function changeEntry(id: string, change: (entry: LibraryEntry) => LibraryEntry): Promise<boolean> {
  return libraryWrite(async ({ docs }) => {
    const current = await requestResult(docs.get(id) as IDBRequest<LibraryEntry | undefined>);
    if (!current) return false;
    docs.put(change(current));
    return true;
  });
}

/** Renames an entry; everything else, `updatedAt` included, stays. Answers false when it is gone. */
export function renameEntry(id: string, name: string): Promise<boolean> {
  return changeEntry(id, (entry) => ({ ...entry, name }));
}

/** Moves an entry into a folder (null: no folder); `updatedAt` stays. Answers false when it is gone. */
export function moveEntry(id: string, folder: string | null): Promise<boolean> {
  return changeEntry(id, (entry) => ({ ...entry, folder }));
}

/** Removes the library entry only; a file on disk is never touched. */
export function removeEntry(id: string): Promise<void> {
  return libraryWrite(({ docs }) => {
    docs.delete(id);
  });
}

export async function createFolder(name: string): Promise<LibraryFolder> {
  const folder: LibraryFolder = { id: crypto.randomUUID(), name, createdAt: Date.now() };
  await libraryWrite(({ folders }) => {
    folders.put(folder);
  });
  return folder;
}

/** Renames a folder; answers false when it is gone. */
export function renameFolder(id: string, name: string): Promise<boolean> {
  return libraryWrite(async ({ folders }) => {
    const current = await requestResult(folders.get(id) as IDBRequest<LibraryFolder | undefined>);
    if (!current) return false;
    folders.put({ ...current, name });
    return true;
  });
}

/**
 * Deletes a folder and, in the same transaction, takes every entry of the
 * store out of it, including entries this window's snapshot does not show.
 */
export function deleteFolder(id: string): Promise<void> {
  return libraryWrite(async ({ docs, folders }) => {
    folders.delete(id);
    const all = await requestResult(docs.getAll() as IDBRequest<LibraryEntry[]>);
    for (const entry of all) if (entry.folder === id) docs.put({ ...entry, folder: null });
  });
}

/** Clears every entry and folder; files on disk are never touched. */
export function clearLibrary(): Promise<void> {
  return libraryWrite(({ docs, folders }) => {
    docs.clear();
    folders.clear();
  });
}

/** The entry listed for a desktop path, read from the database itself. */
export async function findEntryByPath(path: string): Promise<LibraryEntry | null> {
  const docs = await withLibraryDb((db) => readAllRecords<LibraryEntry>(db, DOCS_STORE));
  const matches = docs.filter((d) => d.path === path).sort((a, b) => a.createdAt - b.createdAt);
  return matches[0] ?? null;
}
