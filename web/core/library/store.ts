// The library: every document the user opened, pasted or created, with
// folders, in the indexed database "markdown-library" shared by all windows.
import { useSyncExternalStore } from "react";
import { EMPTY_SNAPSHOT, getLibrarySnapshot, subscribeLibrary } from "./snapshot";
import type { LibrarySnapshot } from "./types";

export type { LibraryEntry, LibraryFolder, LibrarySnapshot } from "./types";
export {
  LIBRARY_DB_NAME, LIBRARY_DB_VERSION, DOCS_STORE, FOLDERS_STORE, openLibraryDb, readAllRecords,
} from "./library-db";
export {
  EMPTY_SNAPSHOT, getLibrarySnapshot, reloadLibrary, libraryWrite, putLibraryEntry, subscribeLibrary,
} from "./snapshot";
export { previewStats, PREVIEW_LENGTH } from "./preview";
export { draftTitle, DRAFT_NAME_LIMIT } from "./draft-name";
export {
  renameEntry, moveEntry, removeEntry, createFolder, renameFolder, deleteFolder, clearLibrary, findEntryByPath,
} from "./operations";
export { syncLibraryEntry, DRAFT_NOT_STORED } from "./sync";

/** The current snapshot; re-renders on every change (empty when rendered ahead of time). */
export function useLibrary(): LibrarySnapshot {
  return useSyncExternalStore(subscribeLibrary, getLibrarySnapshot, () => EMPTY_SNAPSHOT);
}
export { startDraftAutosave, DRAFT_SAVE_DELAY_MS } from "./autosave";
