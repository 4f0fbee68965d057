// Writes the window's open document into the library.
import { docActions, getDocState, hasFile, whenRepaired } from "@/core/store";
import { getNextDocFolder } from "@/core/action-slots";
import { toast } from "@/core/toast";
import { requestResult } from "./library-db";
import { libraryWrite } from "./snapshot";
import { previewStats } from "./preview";
import { draftTitle } from "./draft-name";
import type { LibraryEntry } from "./types";

export const DRAFT_NOT_STORED =
  "Your draft could not be saved to the library. Keep this window open; it will be tried again.";

// Drafts whose last write failed and whose user has been told, so a failing
// autosave every 1500 ms does not repeat the message.
const told = new Set<string>();

/**
 * Stores the shown document's entry: read, change and put in one read-write
 * transaction, so another window's newer copy of the record is never replaced
 * by a stale one. Answers false when the write failed.
 *
 * A failed write of a draft (the library is its only copy) is reported once
 * and keeps the draft counted as unsaved until a write succeeds; a document
 * with a file fails quietly, as its text is safe on disk.
 */
export async function syncLibraryEntry(): Promise<boolean> {
  // A text still being repaired is stored whole, once it is.
  if (getDocState().repairing) await whenRepaired();
  const doc = getDocState();
  if (doc.screen !== "doc") return true;
  const id = doc.id;
  const withFile = hasFile(doc);
  const source = doc.source;
  const nextFolder = getNextDocFolder();
  try {
    await libraryWrite(async ({ docs }) => {
      const existing = await requestResult(docs.get(id) as IDBRequest<LibraryEntry | undefined>);
      if (!withFile && !existing && source.trim() === "") return;

      // One path is one entry: an entry made for the same file by another
      // window (or before this window's library had loaded) is merged here.
      let twins: LibraryEntry[] = [];
      if (doc.path != null) {
        const all = await requestResult(docs.getAll() as IDBRequest<LibraryEntry[]>);
        twins = all.filter((e) => e.path === doc.path && e.id !== id);
      }

      let name = doc.name;
      if (!withFile && name === "Untitled") {
        const title = draftTitle(source);
        if (title) {
          name = title;
          if (getDocState().id === id) docActions.rename(title);
        }
      }

      const oldest = [existing, ...twins].filter((e): e is LibraryEntry => e != null);
      const createdAt = oldest.length ? Math.min(...oldest.map((e) => e.createdAt)) : Date.now();
      const folder = existing ? existing.folder : (twins.find((e) => e.folder != null)?.folder ?? nextFolder);
      const { preview, words } = previewStats(source);
      const entry: LibraryEntry = {
        id,
        name,
        path: doc.path,
        handle: doc.handle,
        text: withFile ? null : source,
        preview,
        words,
        folder,
        createdAt,
        updatedAt: Date.now(),
      };
      for (const twin of twins) docs.delete(twin.id);
      docs.put(entry);
    });
  } catch {
    if (!withFile) {
      docActions.draftStored(id, false);
      if (!told.has(id)) {
        told.add(id);
        toast(DRAFT_NOT_STORED, "error");
      }
    }
    return false;
  }
  told.delete(id);
  docActions.draftStored(id, true);
  return true;
}
