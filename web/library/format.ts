// Texts of the library screens: relative times, counts, places and totals.
import type { LibraryEntry, LibraryFolder } from "@/core/library/types";

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
export const YEAR_MS = 31_536_000_000;

/** "Just now", "5 min ago", "3 h ago", "Yesterday", "4 days ago", or a short date. */
export function relativeTime(time: number, now: number = Date.now(), locale?: string): string {
  const elapsed = Math.max(0, now - time);
  const minutes = Math.floor(elapsed / MINUTE);
  if (minutes < 1) return "Just now";
  if (minutes < 60) return `${minutes} min ago`;
  const hours = Math.floor(elapsed / HOUR);
  if (hours < 24) return `${hours} h ago`;
  const days = Math.floor(elapsed / DAY);
  if (days === 1) return "Yesterday";
  if (days < 7) return `${days} days ago`;
  const options: Intl.DateTimeFormatOptions = { month: "short", day: "numeric" };
  if (elapsed > YEAR_MS) options.year = "numeric";
  return new Date(time).toLocaleDateString(locale, options);
}

export function formatNumber(n: number, locale?: string): string {
  return n.toLocaleString(locale);
}

/** The number for the user's locale, a space, and the singular for 1, else the plural. */
export function countLabel(n: number, one: string, many: string, locale?: string): string {
  return `${formatNumber(n, locale)} ${n === 1 ? one : many}`;
}

// The user folder under the macOS and Linux home roots.
const HOME_PREFIX = /^\/(?:Users|home)\/[^/]+(?=\/|$)/;

/** A path with the user's home folder shortened to "~" (macOS "/Users/x", Linux "/home/x" or the known home). */
export function shortPath(path: string, home?: string | null): string {
  if (home && home !== "/" && (path === home || path.startsWith(home.replace(/\/+$/, "") + "/"))) {
    return "~" + path.slice(home.replace(/\/+$/, "").length);
  }
  return path.replace(HOME_PREFIX, "~");
}

/** Where an entry lives, for its row's detail line. */
export function entryPlace(entry: Pick<LibraryEntry, "path" | "handle">, home?: string | null): string {
  if (entry.path != null) return shortPath(entry.path, home);
  if (entry.handle != null) return "File on this computer";
  return "Kept in this library";
}

export function rowDetail(entry: LibraryEntry, home?: string | null, locale?: string): string {
  return `${countLabel(entry.words, "word", "words", locale)} · ${entryPlace(entry, home)}`;
}

export const WORDS_PER_MINUTE = 230;

export interface LibraryStats {
  documents: string;
  documentsNote: string;
  words: string;
  readingTime: string;
  folders: string;
  foldersNote: string;
}

export function libraryStats(docs: readonly LibraryEntry[], folders: readonly LibraryFolder[], locale?: string): LibraryStats {
  const withFile = docs.filter((d) => d.path != null || d.handle != null).length;
  const words = docs.reduce((sum, d) => sum + (Number.isFinite(d.words) ? d.words : 0), 0);
  return {
    documents: formatNumber(docs.length, locale),
    documentsNote: `${countLabel(withFile, "file", "files", locale)} on disk · ${countLabel(docs.length - withFile, "draft", "drafts", locale)}`,
    words: formatNumber(words, locale),
    readingTime: `${formatNumber(Math.round(words / WORDS_PER_MINUTE), locale)} min`,
    folders: formatNumber(folders.length, locale),
    foldersNote: folders.length ? folders.slice(0, 2).map((f) => f.name).join(", ") : "None yet",
  };
}
