// What a save writes for the shown document: its text with each untouched
// line's own break from disk, new lines with the file's usual one, the mark
// the file began with, and in the file's own encoding. A file whose bytes did
// not all decode gets each untouched line's own bytes back; edited lines of
// it are written as UTF-8.
import { eolOf, joinBreaks, planBreaks, uniformBreaks, type DiskText } from "./line-breaks";
import { matchLines } from "./line-match";
import { concatBytes, encodeText, markOf } from "./encodings";
import type { DocumentState } from "./store";

type SaveSource = Pick<DocumentState, "source" | "lineEnding" | "savedLineEnding" | "bom" | "disk">;

/** `data` is text (written as UTF-8) or the file's bytes; `written` describes them for the next save. */
export function bytesToSave(doc: SaveSource, text: string = doc.source): { data: string | Uint8Array; written: DiskText } {
  const chosen = doc.lineEnding === "crlf" ? "\r\n" : "\n";
  // A line ending chosen for the whole document since the last save applies to every line.
  const breaksFrom = doc.lineEnding === doc.savedLineEnding ? doc.disk : null;
  const encoding = doc.disk?.encoding ?? "utf-8";
  const before = doc.disk?.text.split("\n");
  const lines = before && doc.disk?.lines?.length === before.length ? doc.disk.lines : null;
  if (encoding === "utf-8" && !lines) {
    const { raw, written } = joinBreaks(breaksFrom, text, chosen);
    return { data: doc.bom ? "\uFEFF" + raw : raw, written };
  }
  const { usual, keptUsual, kinds } = planBreaks(breaksFrom, text, chosen);
  const after = text.split("\n");
  const kept = lines ? matchLines(before!, after) : null;
  const parts: Uint8Array[] = doc.bom ? [markOf(encoding)] : [];
  const out: Uint8Array[] = [];
  const eols = new Map<string, Uint8Array>();
  for (let j = 0; j < after.length; j++) {
    const line = kept && kept[j] >= 0 ? lines![kept[j]] : encodeText(after[j], encoding);
    out.push(line);
    parts.push(line);
    if (j === after.length - 1) break;
    const eol = eolOf(kinds, usual, j);
    let bytes = eols.get(eol);
    if (!bytes) eols.set(eol, (bytes = encodeText(eol, encoding)));
    parts.push(bytes);
  }
  const written: DiskText = {
    text,
    breaks: kinds ? { usual: keptUsual, kinds } : uniformBreaks(keptUsual),
    ...(encoding !== "utf-8" ? { encoding } : {}),
    ...(lines ? { lines: out } : {}),
  };
  return { data: concatBytes(parts), written };
}
