import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { build, onePixelPng } from "./docx-helpers";

// Pieces of Markdown that meet in odd ways: lists in quotes, callouts in
// lists, stray closers, footnotes without definitions, broken math.
const PIECES = [
  "- ", "  - ", "1. ", "5) ", "> ", "> [!NOTE] ", "> [!bogus] ", "# ", "###### ", "```\n", "```mermaid\n", "    ",
  "| a | b |\n|---|:-:|\n", "| ", "---\n", "<details><summary>s</summary>", "</details>", "<kbd>", "</kbd>", "<sup>",
  "**", "*", "~~", "==", "`", "[x](", ")", "![i](p.png)", "[^1]", "[^1]: note ", "$", "$$\n", "\\frac{", "}",
  "<br>", "<input type=checkbox checked>", "[ ] ", "[x] ", "&amp;", "<", ">", "\"", "word ", "\n", "\n\n",
];

let parse: ((xml: string) => Document) | null = null;
async function parser(): Promise<(xml: string) => Document> {
  if (parse) return parse;
  const jsdom = "jsdom"; // untyped package: load it by name
  const { JSDOM } = (await import(/* @vite-ignore */ jsdom)) as {
    JSDOM: new (html: string) => { window: { DOMParser: typeof DOMParser } };
  };
  const p = new (new JSDOM("").window.DOMParser)();
  parse = (xml) => p.parseFromString(xml, "application/xml");
  return parse;
}

describe("arbitrary Markdown", () => {
  it("always builds a package whose parts are well-formed XML", async () => {
    const read = await parser();
    await fc.assert(
      fc.asyncProperty(fc.array(fc.constantFrom(...PIECES), { maxLength: 40 }), async (pieces) => {
        const pkg = await build(pieces.join(""), { image: () => onePixelPng(40, 30), diagram: () => null });
        for (const xml of [pkg.document, pkg.footnotes, pkg.numbering]) {
          expect(read(xml).getElementsByTagName("parsererror")).toHaveLength(0);
        }
      }),
      { numRuns: 60 },
    );
  });
});
