import { describe, expect, it } from "vitest";
import { documentCss } from "@/render/document-css";
import { cssPieces } from "../css-pieces";
import { printCss } from "../print-css";

// Braces that open or close nothing: in comments, strings and escapes.
const tricky = [
  "/* a } comment { */ a { color: red; }",
  'b::before { content: "}"; }',
  "c::after { content: '{\\'}'; }",
  ".d\\{ { top: 0; }",
  "@media print { e { left: 0; } f { right: 0; } }",
  "@page { size: A4; @top-center { content: counter(page); } }",
  "g { margin: 0 }",
].join("\n");

/** Whether the text holds whole rules: every brace outside comments and strings closed, none closed early. */
function whole(css: string): boolean {
  const bare = css
    .replace(/\/\*[\s\S]*?\*\//g, "")
    .replace(/"(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*'/g, "")
    .replace(/\\./g, "");
  let depth = 0;
  for (const c of bare) {
    if (c === "{") depth++;
    if (c === "}" && --depth < 0) return false;
  }
  return depth === 0;
}

describe("stylesheet pieces", () => {
  it.each([
    ["a sheet with braces in comments, strings and escapes", tricky, 1],
    ["the same sheet in larger pieces", tricky, 60],
    ["the document's and the print stylesheet", documentCss + printCss, 4000],
  ])("%s joins back to itself, cut only between whole rules", (_, css, size) => {
    const pieces = cssPieces(css, size);
    expect(pieces.join("")).toBe(css);
    expect(pieces.every(whole)).toBe(true);
    expect(pieces.slice(0, -1).every((p) => p.length >= size)).toBe(true);
    if (css.length > 2 * size) expect(pieces.length).toBeGreaterThan(1);
  });

  it("keeps a nested block with the rule that holds it", () => {
    expect(cssPieces(tricky, 1).filter((p) => p.includes("@media"))).toEqual(["\n@media print { e { left: 0; } f { right: 0; } }"]);
  });

  it("answers one piece for a short or empty sheet", () => {
    expect(cssPieces("a { top: 0 }", 4000)).toEqual(["a { top: 0 }"]);
    expect(cssPieces("", 4000)).toEqual([""]);
  });
});
