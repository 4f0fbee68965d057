// The indexed database behind the library. Every read and write opens the
// database, runs one transaction and closes the connection again, so no
// window holds a connection that could block another.
import type { LibraryEntry, LibraryFolder } from "./types";

export const LIBRARY_DB_NAME = "markdown-library";
export const LIBRARY_DB_VERSION = 1;
export const DOCS_STORE = "docs";
export const FOLDERS_STORE = "folders";

export type StoreName = typeof DOCS_STORE | typeof FOLDERS_STORE;

export function openLibraryDb(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    let request: IDBOpenDBRequest;
    try {
      request = indexedDB.open(LIBRARY_DB_NAME, LIBRARY_DB_VERSION);
    } catch (error) {
      reject(error);
      return;
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(DOCS_STORE)) db.createObjectStore(DOCS_STORE, { keyPath: "id" });
      if (!db.objectStoreNames.contains(FOLDERS_STORE)) db.createObjectStore(FOLDERS_STORE, { keyPath: "id" });
    };
    request.onsuccess = () => {
      const db = request.result;
      // Another page upgrading the database must never wait on this one.
      db.onversionchange = () => db.close();
      resolve(db);
    };
    request.onerror = () => reject(request.error ?? new Error("The library could not be opened."));
    request.onblocked = () => reject(new Error("The library is blocked by another window."));
  });
}

/** Wraps one request in a promise. */
export function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("A library request failed."));
  });
}

function transactionDone(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onabort = () => reject(tx.error ?? new Error("A library write was aborted."));
    tx.onerror = (event) => {
      // The abort that follows reports the failure; keep the error from
      // reaching the page's global handlers twice.
      event.preventDefault?.();
    };
  });
}

/** All records of one store, in a read-only transaction. */
export function readAllRecords<T>(db: IDBDatabase, store: StoreName): Promise<T[]> {
  const tx = db.transaction(store, "readonly");
  return requestResult(tx.objectStore(store).getAll() as IDBRequest<T[]>);
}

/** Opens the database, runs `work`, and always closes the connection. */
export async function withLibraryDb<T>(work: (db: IDBDatabase) => Promise<T>): Promise<T> {
  const db = await openLibraryDb();
  try {
    return await work(db);
  } finally {
    db.close();
  }
}

export interface LibraryStores {
  docs: IDBObjectStore;
  folders: IDBObjectStore;
}

/**
 * Runs `change` inside one read-write transaction over both stores and
 * resolves once the transaction has committed. A throw (or rejected promise)
 * from `change` aborts the transaction, so nothing of it is kept.
 */
export function runWriteTransaction<T>(db: IDBDatabase, change: (stores: LibraryStores) => T | Promise<T>): Promise<T> {
  const tx = db.transaction([DOCS_STORE, FOLDERS_STORE], "readwrite");
  const done = transactionDone(tx);
  const stores = { docs: tx.objectStore(DOCS_STORE), folders: tx.objectStore(FOLDERS_STORE) };
  done.catch(() => undefined); // observed below; never an unhandled rejection
  return (async () => {
    let value: T;
    try {
      value = await change(stores);
    } catch (error) {
      try {
        tx.abort();
      } catch {
        // Already finished or aborted.
      }
      await done.catch(() => undefined);
      throw error;
    }
    await done;
    return value;
  })();
}

export type { LibraryEntry, LibraryFolder };
