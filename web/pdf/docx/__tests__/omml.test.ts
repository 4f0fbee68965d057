import { describe, expect, it } from "vitest";
import { mendOmml, texToOmml } from "@/pdf/docx";
import { columnWeights, columnWidths } from "@/pdf/docx/table-widths";
import { htmlBlockPieces } from "@/pdf/docx/html-block";

describe("mendOmml", () => {
  it.each([
    ["drops argument properties", "<m:e><m:argPr><m:argSz m:val=\"-1\"/></m:argPr><m:r/></m:e>", "<m:e><m:r/></m:e>"],
    ["drops empty argument properties", "<m:e><m:argPr/><m:r/></m:e>", "<m:e><m:r/></m:e>"],
    ["drops undefined styles", '<m:rPr><m:sty m:val="undefined"/></m:rPr>', "<m:rPr></m:rPr>"],
    ["keeps real styles", '<m:rPr><m:sty m:val="p"/></m:rPr>', '<m:rPr><m:sty m:val="p"/></m:rPr>'],
    [
      "puts m:rPr before w:rPr",
      '<m:r><w:rPr><w:rFonts w:ascii="Cambria Math"/></w:rPr><m:rPr><m:nor/></m:rPr><m:t>x</m:t></m:r>',
      '<m:r><m:rPr><m:nor/></m:rPr><w:rPr><w:rFonts w:ascii="Cambria Math"/></w:rPr><m:t>x</m:t></m:r>',
    ],
    ["swaps an empty w:rPr too", "<m:r><w:rPr/><m:rPr/><m:t>x</m:t></m:r>", "<m:r><m:rPr/><w:rPr/><m:t>x</m:t></m:r>"],
    ["turns m:pos into a child", '<m:groupChrPr m:pos="top"/>', '<m:groupChrPr><m:pos m:val="top"/></m:groupChrPr>'],
    [
      "keeps other attributes beside m:pos",
      '<m:groupChrPr m:chr="x" m:pos="bot"/>',
      '<m:groupChrPr m:chr="x"><m:pos m:val="bot"/></m:groupChrPr>',
    ],
    ["writes grow on", '<m:grow m:val="1"/>', '<m:grow m:val="on"/>'],
    ["writes grow off", '<m:grow m:val="0"/>', '<m:grow m:val="off"/>'],
  ])("%s", (_name, input, output) => {
    expect(mendOmml(input)).toBe(output);
  });
});

describe("texToOmml", () => {
  it("answers null for TeX that KaTeX cannot read", () => {
    expect(texToOmml("\\frac{1}{", false)).toBeNull();
  });

  it("keeps markup characters of the formula escaped", () => {
    const omml = texToOmml("a<b \\text{ \\& }", false) ?? "";
    expect(omml).toContain("a&lt;b");
    expect(omml).toContain("&amp;");
    expect(omml).not.toContain("annotation");
  });

  it("wraps display formulas in a paragraph that declares the math prefix", () => {
    const omml = texToOmml("\\sum_{i=1}^n i", true) ?? "";
    expect(omml).toMatch(/^<m:oMathPara xmlns:m="http:\/\/schemas\.openxmlformats\.org\/officeDocument\/2006\/math"><m:oMath/);
    expect(omml).toContain("<m:nary>");
  });
});

describe("column widths", () => {
  it("stays within the weight bounds and splits the whole width", () => {
    const rows = [
      ["", "x", "a very long cell of text that goes on and on for many words"],
      ["", "y", "supercalifragilisticexpialidocious"],
    ];
    expect(columnWeights(rows, 3)).toEqual([4, 4, 20]);
    const widths = columnWidths(rows, 3, 9026);
    expect(widths).toEqual([1289, 1289, 6447]);
  });

  it("gives a table with no cells one full column", () => {
    expect(columnWidths([], 0, 9000)).toEqual([9000]);
  });
});

describe("raw HTML blocks", () => {
  it("decodes entities and escapes, drops tags and unterminated comments", () => {
    expect(htmlBlockPieces("<div>Fish &amp; chips \\* 2<br/>next</div>\n<!-- open")).toEqual([
      { text: "Fish & chips * 2", bold: false },
      { text: "next", bold: false },
    ]);
  });

  it("leaves out what the page never shows as text: scripts (an SVG's too), styles, form values", () => {
    const html = '<svg><script>alert("svg")</script><text>Label</text></svg><script type="x">top()</script>' +
      "<style>p{}</style><textarea>typed</textarea><select><option>opt</option></select>\n<p>Shown</p><script>open";
    expect(htmlBlockPieces(html).map((p) => p.text)).toEqual(["Label", "Shown"]);
  });
});
