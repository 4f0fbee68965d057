// The documents page's list: one folder (or the entries without one),
// filtered by the search text and sorted.
import type { LibraryEntry } from "@/core/library/types";

export type LibrarySort = "recent" | "name";

/** The entries of a folder, or every entry when no folder is shown. */
export function entriesIn(docs: readonly LibraryEntry[], folder: string | null): LibraryEntry[] {
  return folder == null ? [...docs] : docs.filter((d) => d.folder === folder);
}

/** Keeps entries whose name or preview holds the trimmed, lower-cased query. */
export function searchEntries(docs: readonly LibraryEntry[], query: string): LibraryEntry[] {
  const q = query.trim().toLowerCase();
  if (q === "") return [...docs];
  return docs.filter((d) => d.name.toLowerCase().includes(q) || d.preview.toLowerCase().includes(q));
}

export function sortEntries(docs: readonly LibraryEntry[], sort: LibrarySort): LibraryEntry[] {
  const list = [...docs];
  if (sort === "name") list.sort((a, b) => a.name.localeCompare(b.name));
  else list.sort((a, b) => b.updatedAt - a.updatedAt);
  return list;
}
