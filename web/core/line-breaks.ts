// The line breaks of a file as it lies on disk. The page edits LF-only text;
// a save gives every line the person did not touch its own break back, byte
// for byte (CRLF, LF, lone CR, or a mix), and new lines the file's usual one.
import { matchLines } from "./line-match";
import type { FileEncoding } from "./encodings";

export type Eol = "\n" | "\r\n" | "\r";

const EOLS: readonly Eol[] = ["\n", "\r\n", "\r"];

export interface LineBreaks {
  /** The break most lines of the file end with; null for a file without any. */
  usual: Eol | null;
  /** Per break of the LF text, in order: 0 LF, 1 CRLF, 2 CR. Null when every break is `usual`. */
  kinds: Uint8Array | null;
}

/** A file's LF text together with the breaks it had on disk. */
export interface DiskText {
  text: string;
  breaks: LineBreaks;
  /** Absent for UTF-8. */
  encoding?: FileEncoding;
  /**
   * Each line's bytes on disk (no break, no mark), kept only for a file
   * whose bytes did not all decode: an untouched line is written back as
   * these bytes, not as its text.
   */
  lines?: readonly Uint8Array[];
}

/** How a file lay on disk beyond its text. */
export type DiskForm = Omit<DiskText, "text" | "breaks"> & { breaks?: LineBreaks; bom?: boolean };

export function uniformBreaks(usual: Eol | null): LineBreaks {
  return { usual, kinds: null };
}

/** Turns CRLF and lone CR into LF and notes which break each line had. */
export function splitBreaks(raw: string): DiskText {
  // Most files hold no CR at all.
  if (!raw.includes("\r")) return { text: raw, breaks: uniformBreaks(raw.includes("\n") ? "\n" : null) };
  const kinds: number[] = [];
  const counts = [0, 0, 0];
  const re = /\r\n?|\n/g;
  for (let m = re.exec(raw); m; m = re.exec(raw)) {
    const kind = m[0] === "\n" ? 0 : m[0] === "\r\n" ? 1 : 2;
    kinds.push(kind);
    counts[kind]++;
  }
  const text = kinds.length === counts[0] ? raw : raw.replace(/\r\n?/g, "\n");
  if (kinds.length === 0) return { text, breaks: uniformBreaks(null) };
  // The most frequent break; a tie goes to the one the file uses first.
  let usual = kinds[0];
  for (let k = 0; k < 3; k++) if (counts[k] > counts[usual]) usual = k;
  return {
    text,
    breaks: { usual: EOLS[usual], kinds: counts[usual] === kinds.length ? null : Uint8Array.from(kinds) },
  };
}

/** The text with every LF turned into `eol`. */
export function withEol(text: string, eol: Eol): string {
  return eol === "\n" ? text : text.replace(/\n/g, eol);
}

/**
 * The break each line of `text` (LF-only) gets on disk when the file held
 * `disk`: every line kept unchanged from the disk text ends as it did there;
 * every other line ends with the file's usual break (`fallback` for a file
 * without breaks). `kinds` is null when every break is `usual`.
 */
export function planBreaks(
  disk: DiskText | null, text: string, fallback: Eol,
): { usual: Eol; keptUsual: Eol | null; kinds: Uint8Array | null } {
  const usual = disk?.breaks.usual ?? fallback;
  const keptUsual = disk?.breaks.usual ?? (text.includes("\n") ? fallback : null);
  const kinds = disk?.breaks.kinds ?? null;
  if (!disk || kinds === null) return { usual, keptUsual, kinds: null };
  const before = disk.text.split("\n");
  const after = text.split("\n");
  const from = sourceLines(before, after);
  const usualKind = EOLS.indexOf(usual);
  const out = new Uint8Array(after.length - 1);
  for (let j = 0; j < out.length; j++) {
    const i = from[j];
    // The last line of the disk text had no break: one added after it is new.
    out[j] = i >= 0 && i < before.length - 1 ? kinds[i] : usualKind;
  }
  return { usual, keptUsual, kinds: out.some((k) => k !== usualKind) ? out : null };
}

/** The LF text with each break as planned. */
export function eolOf(kinds: Uint8Array | null, usual: Eol, j: number): Eol {
  return kinds === null ? usual : EOLS[kinds[j]];
}

/** The text to write for `text` (`planBreaks`), and its breaks for the next save. */
export function joinBreaks(disk: DiskText | null, text: string, fallback: Eol): { raw: string; written: DiskText } {
  const { usual, keptUsual, kinds } = planBreaks(disk, text, fallback);
  if (kinds === null) return { raw: withEol(text, usual), written: { text, breaks: uniformBreaks(keptUsual) } };
  const after = text.split("\n");
  const parts: string[] = new Array(2 * after.length - 1);
  for (let j = 0; j < after.length; j++) {
    parts[2 * j] = after[j];
    if (j < after.length - 1) parts[2 * j + 1] = EOLS[kinds[j]];
  }
  return { raw: parts.join(""), written: { text, breaks: { usual: keptUsual, kinds } } };
}

/**
 * For every new line, the old line it comes from, or -1. Unchanged lines are
 * matched; between two matches, changed lines pair with the old lines there
 * in order (an edited line keeps its break), and lines beyond those are new.
 */
function sourceLines(before: readonly string[], after: readonly string[]): Int32Array {
  const from = matchLines(before, after);
  let lastA = -1;
  let j = 0;
  while (j < after.length) {
    if (from[j] >= 0) {
      lastA = from[j++];
      continue;
    }
    let k = j;
    while (k < after.length && from[k] < 0) k++;
    const nextA = k < after.length ? from[k] : before.length;
    for (let t = j; t < k; t++) {
      const i = lastA + 1 + (t - j);
      from[t] = i < nextA ? i : -1;
    }
    j = k;
  }
  return from;
}
