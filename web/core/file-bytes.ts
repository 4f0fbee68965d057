// A file's bytes as the page reads them: UTF-16 when they open with its mark,
// else UTF-8, where bytes that are not UTF-8 show as U+FFFD and each line's
// own bytes are kept so that a save can write untouched lines back as they were.
import type { DecodedText } from "./file-types";
import { decodeIn, sniffEncoding, type FileEncoding } from "./encodings";
import { describeText } from "./text-decode";
import type { DiskForm } from "./line-breaks";

const LF = 0x0a;
const CR = 0x0d;

/** Decodes a whole file (mark, breaks, encoding), like `decodeText` of its text. */
export function decodeBytes(bytes: Uint8Array): DecodedText {
  const { encoding, mark } = sniffEncoding(bytes);
  const body = bytes.subarray(mark);
  const { text, lossy } = decodeIn(body, encoding);
  const decoded = describeText(text, mark > 0);
  if (encoding !== "utf-8") decoded.encoding = encoding;
  if (lossy) decoded.lines = lineBytes(body, encoding);
  return decoded;
}

/**
 * The bytes of each line, cut where the text breaks: at CRLF, lone CR and LF
 * (code units in UTF-16). A byte that does not decode never hides a break:
 * CR and LF always decode as themselves.
 */
export function lineBytes(body: Uint8Array, encoding: FileEncoding): Uint8Array[] {
  const size = encoding === "utf-8" ? 1 : 2;
  const high = encoding === "utf-16be" ? 0 : 1;
  const unit = (at: number) => (size === 1 ? body[at] : body[at + high] === 0 ? body[at + 1 - high] : -1);
  const lines: Uint8Array[] = [];
  let start = 0;
  const end = body.length - (body.length % size);
  for (let at = 0; at < end; at += size) {
    const u = unit(at);
    if (u !== LF && u !== CR) continue;
    lines.push(body.subarray(start, at));
    if (u === CR && at + size < end && unit(at + size) === LF) at += size;
    start = at + size;
  }
  lines.push(body.subarray(start));
  return lines;
}

/** How a read file lay on disk beyond its text. */
export function diskFormOf(file: DecodedText): DiskForm {
  return { breaks: file.breaks, bom: file.bom, encoding: file.encoding, lines: file.lines };
}
