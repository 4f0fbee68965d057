// The line breaks of a file as it lies on disk. The page edits LF-only text;
// a save gives every line the person did not touch its own break back, byte
// for byte (CRLF, LF, lone CR, or a mix), and new lines the file's usual one.
import { matchLines } from "./line-match";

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
}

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
 * The bytes to write for `text` (LF-only) when the file held `disk`: every
 * line kept unchanged from the disk text ends as it did there; every other
 * line ends with the file's usual break (`fallback` for a file without
 * breaks). Answers the written text and its breaks.
 */
export function joinBreaks(disk: DiskText | null, text: string, fallback: Eol): { raw: string; written: DiskText } {
  const usual = disk?.breaks.usual ?? fallback;
  const keptUsual = disk?.breaks.usual ?? (text.includes("\n") ? fallback : null);
  const kinds = disk?.breaks.kinds ?? null;
  if (!disk || kinds === null) {
    return { raw: withEol(text, usual), written: { text, breaks: uniformBreaks(keptUsual) } };
  }
  const before = disk.text.split("\n");
  const after = text.split("\n");
  const from = sourceLines(before, after);
  const usualKind = EOLS.indexOf(usual);
  const out = new Uint8Array(after.length - 1);
  const parts: string[] = new Array(2 * after.length - 1);
  for (let j = 0; j < after.length; j++) {
    parts[2 * j] = after[j];
    if (j === after.length - 1) break;
    const i = from[j];
    // The last line of the disk text had no break: one added after it is new.
    const kind = i >= 0 && i < before.length - 1 ? kinds[i] : usualKind;
    out[j] = kind;
    parts[2 * j + 1] = EOLS[kind];
  }
  const mixed = out.some((k) => k !== usualKind);
  return {
    raw: parts.join(""),
    written: { text, breaks: { usual: keptUsual, kinds: mixed ? out : null } },
  };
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
