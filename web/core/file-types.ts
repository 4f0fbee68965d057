// Shapes of files as the page sees them, shared by the bridge and the store.
import type { LineBreaks } from "./line-breaks";
import type { FileEncoding } from "./encodings";

/** A browser file-system access handle (only ever set in a browser). */
export type BrowserFileHandle = FileSystemFileHandle;

export type LineEnding = "lf" | "crlf";

/** Where a document lives. On the desktop only `path` is set; in a browser only `handle`. */
export interface FileRef {
  name: string;
  path: string | null;
  handle: BrowserFileHandle | null;
}

/** The decoded part of a file: LF line ends, no byte-order mark. */
export interface DecodedText {
  text: string;
  /** "crlf" when the raw text held CRLF, else "lf" when it held LF, else null. */
  lineEnding: LineEnding | null;
  bom: boolean;
  /** Each line's break on disk; absent means every line ends with `lineEnding`. */
  breaks?: LineBreaks;
  /** Absent for UTF-8. */
  encoding?: FileEncoding;
  /** Each line's bytes on disk, only when some of the file's bytes did not decode (see `DiskText`). */
  lines?: readonly Uint8Array[];
}

/** A file as the bridge reads it. */
export interface OpenedFile extends FileRef, DecodedText {
  mtime: number | null;
}
