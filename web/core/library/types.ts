import type { BrowserFileHandle } from "@/core/file-types";

export interface LibraryEntry {
  id: string;
  name: string;
  path: string | null;
  handle: BrowserFileHandle | null;
  /** The whole text of a document without a file; null for a document with a file. */
  text: string | null;
  preview: string;
  words: number;
  folder: string | null;
  createdAt: number;
  updatedAt: number;
}

export interface LibraryFolder {
  id: string;
  name: string;
  createdAt: number;
}

export interface LibrarySnapshot {
  docs: readonly LibraryEntry[];
  folders: readonly LibraryFolder[];
  loaded: boolean;
}
