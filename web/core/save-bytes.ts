// What a save writes for the shown document: its text with each untouched
// line's own break from disk, new lines with the file's usual one.
import { joinBreaks, type DiskText } from "./line-breaks";
import type { DocumentState } from "./store";

export function bytesToSave(doc: DocumentState, text: string = doc.source): { raw: string; written: DiskText } {
  const chosen = doc.lineEnding === "crlf" ? "\r\n" : "\n";
  // A line ending chosen for the whole document since the last save applies to every line.
  const disk = doc.lineEnding === doc.savedLineEnding ? doc.disk : null;
  return joinBreaks(disk, text, chosen);
}
