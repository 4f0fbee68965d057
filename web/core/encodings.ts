// The encodings a file's text is read in and written back in, their marks,
// and the base64 form bytes take between the page and the host.

/** UTF-16 only when the file opens with its byte-order mark; everything else is read as UTF-8. */
export type FileEncoding = "utf-8" | "utf-16le" | "utf-16be";

const MARKS: Record<FileEncoding, readonly number[]> = {
  "utf-8": [0xef, 0xbb, 0xbf],
  "utf-16le": [0xff, 0xfe],
  "utf-16be": [0xfe, 0xff],
};

/** The byte-order mark of an encoding. */
export function markOf(encoding: FileEncoding): Uint8Array {
  return Uint8Array.from(MARKS[encoding]);
}

function startsWith(bytes: Uint8Array, mark: readonly number[]): boolean {
  return bytes.length >= mark.length && mark.every((b, i) => bytes[i] === b);
}

/** The encoding a file's bytes announce, and how many bytes their mark takes (0 without one). */
export function sniffEncoding(bytes: Uint8Array): { encoding: FileEncoding; mark: number } {
  for (const encoding of ["utf-8", "utf-16le", "utf-16be"] as const) {
    if (startsWith(bytes, MARKS[encoding])) return { encoding, mark: MARKS[encoding].length };
  }
  return { encoding: "utf-8", mark: 0 };
}

const utf8 = new TextEncoder();

/** The bytes of `text` in `encoding` (a lone surrogate becomes U+FFFD in UTF-8, and stays as it is in UTF-16). */
export function encodeText(text: string, encoding: FileEncoding): Uint8Array {
  if (encoding === "utf-8") return utf8.encode(text);
  const out = new Uint8Array(text.length * 2);
  const hi = encoding === "utf-16be" ? 0 : 1;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    out[2 * i + hi] = unit >> 8;
    out[2 * i + 1 - hi] = unit & 0xff;
  }
  return out;
}

/** Decodes `bytes`; `lossy` tells whether any of them had to become U+FFFD. A mark in them stays a character. */
export function decodeIn(bytes: Uint8Array, encoding: FileEncoding): { text: string; lossy: boolean } {
  try {
    return { text: new TextDecoder(encoding, { fatal: true, ignoreBOM: true }).decode(bytes), lossy: false };
  } catch {
    return { text: new TextDecoder(encoding, { ignoreBOM: true }).decode(bytes), lossy: true };
  }
}

/** Joins byte arrays into one. */
export function concatBytes(parts: readonly Uint8Array[]): Uint8Array {
  let size = 0;
  for (const p of parts) size += p.length;
  const out = new Uint8Array(size);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

// Chunks keep String.fromCharCode's argument list short.
const CHUNK = 0x8000;

export function bytesToBase64(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let i = 0; i < bytes.length; i += CHUNK) {
    parts.push(String.fromCharCode(...bytes.subarray(i, i + CHUNK)));
  }
  return btoa(parts.join(""));
}

export function base64ToBytes(base64: string): Uint8Array {
  const binary = atob(base64);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
  return out;
}
