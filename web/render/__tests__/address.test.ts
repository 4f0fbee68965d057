// Addresses are judged as the URL parser reads them: what the browser would
// fetch from the network is remote, however it is written.
import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { addressScheme, isDataImageAddress, isRemoteAddress, parsedAddress } from "../address";
import { resolveImageWith } from "@/core/image-resolve";

// A base whose scheme the parser treats as opaque, as the desktop's pages are,
// so a relative reference never turns into http by itself.
const BASE = "tolvane://localhost/docs/";

function parserScheme(address: string): string {
  return new URL(address, BASE).protocol;
}

describe("an address as the URL parser reads it", () => {
  it.each<[string, string, string | null, boolean]>([
    ["plain http", "http://127.0.0.1:8765/a.png", "http:", true],
    ["upper-case https", "HTTPS://127.0.0.1/a.png", "https:", true],
    ["a tab inside the scheme", "ht\ttp://127.0.0.1:8765/a.png", "http:", true],
    ["a line feed and a carriage return inside", "h\nttp\r://127.0.0.1/a.png", "http:", true],
    ["a control character before it", "\u0001http://127.0.0.1:8765/b.png", "http:", true],
    ["spaces and a NUL around it", "  \u0000https://127.0.0.1/a.png\u001f ", "https:", true],
    ["a file address", "\tfile:///home/ann/a.png", "file:", false],
    ["a relative picture", "pics/a.png", null, false],
    ["a relative name with a colon later", "pics/a:b.png", null, false],
    ["an escaped tab stays what it is", "ht%09tp://127.0.0.1/a.png", null, false],
    ["a space inside the scheme is no scheme", "ht tp://127.0.0.1/a.png", null, false],
    ["a non-breaking space before it is not removed", "\u00a0http://127.0.0.1/a.png", null, false],
    ["a data picture behind a tab", "\tdata:image/png;base64,AA==", "data:", false],
  ])("%s", (_name, address, scheme, remote) => {
    expect(addressScheme(address)).toBe(scheme);
    expect(isRemoteAddress(address)).toBe(remote);
    if (scheme) expect(parserScheme(address)).toBe(scheme);
    else expect(parserScheme(address)).toBe("tolvane:");
  });

  it("removes exactly what the parser removes", () => {
    expect(parsedAddress(" \u0001ht\ttp://a.test/x y.png\n\u001f")).toBe("http://a.test/x y.png");
    expect(isDataImageAddress("\u0002data:image/png;base64,AA==")).toBe(true);
    expect(isDataImageAddress("data:text/html,<p>")).toBe(false);
  });

  it("calls an address remote exactly when the parser gives it an http or https scheme", () => {
    const piece = fc.constantFrom("h", "t", "p", "s", ":", "/", "\t", "\n", "\r", "\u0001", "\u001f", " ", "\u00a0", "a", ".", "%09", "x");
    fc.assert(
      fc.property(fc.array(piece, { maxLength: 14 }), (pieces) => {
        const address = pieces.join("");
        let expected: boolean;
        try {
          expected = ["http:", "https:"].includes(parserScheme(address));
        } catch {
          return; // the parser refuses it: nothing would be fetched either way
        }
        expect(isRemoteAddress(address)).toBe(expected);
      }),
      { numRuns: 3000 },
    );
  });
});

describe("local pictures are never made of remote addresses", () => {
  const ctx = { desktop: true, source: "", toAsset: (p: string) => `tolvane-asset://localhost${p}`, roots: ["/home/ann"] };
  it.each<[string, string, string | null]>([
    ["a tab inside the scheme", "ht\ttp://127.0.0.1:8765/a.png", null],
    ["a control character before it", "\u0001http://127.0.0.1:8765/b.png", null],
    ["a relative picture", "pics/a.png", "tolvane-asset://localhost/home/ann/notes/pics/a.png"],
    ["a file address behind a space", " file:///home/ann/a.png", "tolvane-asset://localhost/home/ann/a.png"],
  ])("%s", (_name, src, expected) => {
    expect(resolveImageWith(src, "/home/ann/notes/plan.md", ctx)).toBe(expected);
  });
});
