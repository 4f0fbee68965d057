import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { decodeBytes } from "../file-bytes";
import { decodeText } from "../text-decode";
import { bytesToSave } from "../save-bytes";
import { base64ToBytes, bytesToBase64, encodeText } from "../encodings";
import { uniformBreaks } from "../line-breaks";
import type { DecodedText } from "../file-types";

const bytes = (...parts: (string | number[])[]) =>
  Uint8Array.from(parts.flatMap((p) => (typeof p === "string" ? Array.from(p, (c) => c.charCodeAt(0)) : p)));

/** What the store keeps of a file it opened, as far as a save reads it. */
function opened(file: DecodedText) {
  const ending = file.lineEnding ?? "lf";
  return {
    source: file.text,
    lineEnding: ending,
    savedLineEnding: ending,
    bom: file.bom,
    disk: {
      text: file.text,
      breaks: file.breaks ?? uniformBreaks(file.lineEnding === "crlf" ? "\r\n" : "\n"),
      encoding: file.encoding,
      lines: file.lines,
    },
  };
}

function saved(raw: Uint8Array, edit: (lines: string[]) => void = () => undefined): Uint8Array {
  const doc = opened(decodeBytes(raw));
  const lines = doc.source.split("\n");
  edit(lines);
  const { data } = bytesToSave(doc, lines.join("\n"));
  return typeof data === "string" ? new TextEncoder().encode(data) : data;
}

const utf16 = (text: string, be = false) => encodeText(text, be ? "utf-16be" : "utf-16le");

describe("file bytes through a save", () => {
  it("any file saved without an edit is written back byte for byte", () => {
    const anyBytes = fc.oneof(
      fc.uint8Array({ maxLength: 60 }),
      // Mostly text, with breaks, marks and bytes that are not UTF-8 among it.
      fc.array(fc.constantFrom([0x61], [0x0d], [0x0a], [0x0d, 0x0a], [0xe9], [0xff, 0xfe], [0xfe, 0xff], [0xef, 0xbb, 0xbf], [0xed, 0xa0, 0x80], [0xc3, 0xa9], [0x00]), { maxLength: 30 })
        .map((parts) => Uint8Array.from(parts.flat())),
    );
    fc.assert(
      fc.property(anyBytes, (raw) => {
        expect(Array.from(saved(raw))).toEqual(Array.from(raw));
      }),
    );
  });

  it.each([
    [
      "a UTF-8 mark, Latin-1, FF FE and surrogate bytes, and equal lines with CR, LF and CRLF",
      bytes([0xef, 0xbb, 0xbf], "# T\r\ncaf", [0xe9], "\n", [0xff, 0xfe], " x\r\nsame\rsame\nsame\r\nedit me\n", [0xed, 0xa0, 0x80], "\n"),
      6,
      bytes([0xef, 0xbb, 0xbf], "# T\r\ncaf", [0xe9], "\n", [0xff, 0xfe], " x\r\nsame\rsame\nsame\r\nedit me!\n", [0xed, 0xa0, 0x80], "\n"),
    ],
    [
      "an edited line that held bytes that are not UTF-8 becomes UTF-8",
      bytes("a\ncaf", [0xe9], "\r\nb"),
      1,
      bytes("a\ncaf", [0xef, 0xbf, 0xbd], "!\r\nb"),
    ],
    ["a UTF-16LE file with its mark", bytes([0xff, 0xfe], Array.from(utf16("# T\r\nx\ny\r\n"))), 2, bytes([0xff, 0xfe], Array.from(utf16("# T\r\nx\ny!\r\n")))],
    ["a UTF-16BE file with its mark", bytes([0xfe, 0xff], Array.from(utf16("x\ny\n", true))), 0, bytes([0xfe, 0xff], Array.from(utf16("x!\ny\n", true)))],
    ["a UTF-8 file with its mark", bytes([0xef, 0xbb, 0xbf], "# T\r\nlast"), 1, bytes([0xef, 0xbb, 0xbf], "# T\r\nlast!")],
  ])("%s keeps every byte but the edited line's", (_, raw, line, expected) => {
    const out = saved(raw, (lines) => void (lines[line] += "!"));
    expect(Array.from(out)).toEqual(Array.from(expected));
  });

  it("a UTF-16 file reads as its text; a file not all UTF-8 shows U+FFFD for what is not", () => {
    const le = decodeBytes(bytes([0xff, 0xfe], Array.from(utf16("é\r\n€"))));
    expect(le).toMatchObject({ text: "é\n€", bom: true, encoding: "utf-16le", lineEnding: "crlf" });
    expect(le.lines).toBeUndefined();
    const latin = decodeBytes(bytes("caf", [0xe9], "\nok"));
    expect(latin).toMatchObject({ text: "caf\ufffd\nok", bom: false });
    expect(latin.encoding).toBeUndefined();
    expect(latin.lines?.map((l) => Array.from(l))).toEqual([[0x63, 0x61, 0x66, 0xe9], [0x6f, 0x6b]]);
  });

  it("valid UTF-8 decodes as its text does (the host sends such files as text alone)", () => {
    const text = fc.string({ unit: fc.constantFrom("a", "é", "😀", "\r", "\n", "\ufeff", "\u0000") });
    fc.assert(
      fc.property(fc.boolean(), text, (mark, body) => {
        const raw = new TextEncoder().encode((mark ? "\ufeff" : "") + body);
        expect(decodeBytes(raw)).toEqual(decodeText(new TextDecoder("utf-8", { ignoreBOM: true }).decode(raw)));
      }),
    );
  });

  it("base64 carries any bytes", () => {
    fc.assert(
      fc.property(fc.uint8Array({ maxLength: 70_000 }), (raw) => {
        expect(Array.from(base64ToBytes(bytesToBase64(raw)))).toEqual(Array.from(raw));
      }),
      { numRuns: 20 },
    );
  });
});
