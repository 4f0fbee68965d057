import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { joinBreaks, splitBreaks, type Eol } from "../line-breaks";
import { matchLines } from "../line-match";

// A file as lines with their own breaks; the last line may lack one.
type Line = [content: string, eol: Eol | ""];
const eol = fc.constantFrom<Eol>("\n", "\r\n", "\r");
// Contents never hold "#": edits below use it to make lines no file line equals.
const content = fc.string({ unit: fc.constantFrom("a", "b", "c", " "), maxLength: 4 });
// A lone CR before an empty line ending in LF reads back as one CRLF: not a file of these lines.
const ambiguous = (lines: readonly Line[]) => lines.some(([, e], i) => e === "\r" && lines[i + 1]?.[0] === "" && lines[i + 1][1].startsWith("\n"));
const file = fc
  .tuple(fc.array(fc.tuple(content, eol), { minLength: 1, maxLength: 30 }), content)
  .map(([lines, last]) => [...lines, [last, ""]] as Line[])
  .filter((lines) => !ambiguous(lines));
const raw = (lines: readonly Line[]) => lines.map(([c, e]) => c + e).join("");

// What a save writes for `after` when the file on disk was `before`.
function save(before: string, after: string, fallback: Eol = "\n"): string {
  const disk = splitBreaks(before);
  return joinBreaks(disk, after, fallback).raw;
}
const lf = (text: string) => splitBreaks(text).text;

describe("line breaks kept through a save", () => {
  it("an unchanged text is written back byte for byte", () => {
    fc.assert(
      fc.property(file, (lines) => {
        expect(save(raw(lines), lf(raw(lines)))).toBe(raw(lines));
      }),
    );
  });

  it("an edited line keeps its own break and every other line is untouched", () => {
    fc.assert(
      fc.property(file, fc.nat(), fc.string({ unit: fc.constantFrom("a", "b", "c"), maxLength: 3 }), (lines, at, word) => {
        const k = at % lines.length;
        const edited = lines.map(([c, e], i): Line => [i === k ? c + "#" + word : c, e]);
        expect(save(raw(lines), lf(raw(edited)))).toBe(raw(edited));
      }),
    );
  });

  it("several lines edited in place keep their own breaks, and so does every equal line between them", () => {
    fc.assert(
      fc.property(file, fc.array(fc.boolean(), { minLength: 1 }), (lines, marks) => {
        const edited = lines.map(([c, e], i): Line => [marks[i % marks.length] ? "#" + c : c, e]);
        expect(save(raw(lines), lf(raw(edited)))).toBe(raw(edited));
      }),
    );
  });

  it("added lines take the file's usual break; deleted lines take only theirs with them", () => {
    fc.assert(
      fc.property(file, fc.nat(), fc.nat(), (lines, at, cut) => {
        const disk = splitBreaks(raw(lines));
        const usual = disk.breaks.usual ?? "\n";
        const k = at % lines.length;
        const added: Line[] = [...lines.slice(0, k), ["#new", usual], ...lines.slice(k)];
        if (!ambiguous(added)) expect(save(raw(lines), lf(raw(added)))).toBe(raw(added));
        if (lines.length > 1) {
          // Which of two equal lines went is anyone's guess: number them.
          const numbered = lines.map(([c, e], i): Line => [c + i, e]);
          const d = cut % (lines.length - 1);
          const deleted = numbered.filter((_, i) => i !== d);
          expect(save(raw(numbered), lf(raw(deleted)))).toBe(raw(deleted));
        }
      }),
    );
  });

  it.each([
    ["a whole CRLF file", "one\r\ntwo\r\nthree\r\n", "one\ntwo word\nthree\n", "one\r\ntwo word\r\nthree\r\n"],
    ["the majority break for a new line", "a\r\nb\r\nc\n", "a\nb\nnew\nc\n", "a\r\nb\r\nnew\r\nc\n"],
    ["a line added after a last line without a break", "a\r\nb", "a\nb\nc", "a\r\nb\r\nc"],
    ["lone CR files", "a\rb\r", "a\nB\nc", "a\rB\rc"],
    ["equal lines between two edits, first kind", "A\rx\nx", "ZA\nx\nxQ", "ZA\rx\nxQ"],
    ["equal lines between two edits, last kind", "x\nx\rA", "Qx\nx\nAZ", "Qx\nx\rAZ"],
    ["a run of equal lines with three breaks", "T\r\ny\ny\ry\r\nE", "T1\ny\ny\ny\nE1", "T1\r\ny\ny\ry\r\nE1"],
  ])("%s", (_, before, after, expected) => {
    expect(save(before, after)).toBe(expected);
  });

  it("a text with no file, or a file without breaks, takes the fallback", () => {
    expect(joinBreaks(null, "a\nb", "\r\n").raw).toBe("a\r\nb");
    expect(save("one line", "one line\nand two", "\r\n")).toBe("one line\r\nand two");
  });

  it("the written breaks describe the written bytes for the next save", () => {
    const first = joinBreaks(splitBreaks("a\r\nb\nc\r\n"), "a\nb\nX\nc\n", "\n");
    expect(first.raw).toBe("a\r\nb\nX\r\nc\r\n");
    const second = joinBreaks(first.written, "a\nb\nX\nc\nd\n", "\n");
    expect(second.raw).toBe("a\r\nb\nX\r\nc\r\nd\r\n");
    expect(splitBreaks(second.raw).text).toBe("a\nb\nX\nc\nd\n");
  });

  it("scattered edits through a long mixed file touch only their lines", () => {
    const lines: Line[] = Array.from({ length: 60_000 }, (_, i) => [
      i % 7 === 0 ? "" : `line ${i} of the file`,
      i % 3 === 0 ? "\n" : "\r\n",
    ]);
    const edited = lines.map(([c, e], i): Line => [i % 997 === 5 ? c + " edited" : c, e]);
    expect(save(raw(lines), lf(raw(edited)))).toBe(raw(edited));
  });
});

describe("matchLines", () => {
  it("matches keep their order, pair equal lines, and find every kept line of a unique-line text", () => {
    fc.assert(
      fc.property(fc.uniqueArray(fc.integer({ min: 0, max: 200 }), { maxLength: 60 }), fc.array(fc.boolean()), (ids, drops) => {
        const a = ids.map((n) => "l" + n);
        const kept = a.filter((_, i) => !drops[i]);
        const b = kept.flatMap((line, i) => (i % 4 === 1 ? ["new " + i, line] : [line]));
        const m = matchLines(a, b);
        let last = -1;
        m.forEach((i, j) => {
          if (i < 0) return;
          expect(a[i]).toBe(b[j]);
          expect(i).toBeGreaterThan(last);
          last = i;
        });
        expect(Array.from(m).filter((i) => i >= 0)).toHaveLength(kept.length);
      }),
    );
  });
});
