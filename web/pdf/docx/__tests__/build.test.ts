import { describe, expect, it } from "vitest";
import { build, onePixelPng, paragraphs, textOf } from "./docx-helpers";

/** The abstract numbering whose levels use this text, and its w:num id. */
function abstractNums(numbering: string): string[] {
  return numbering.match(/<w:abstractNum [\s\S]*?<\/w:abstractNum>/g) ?? [];
}

function paragraphWith(xml: string, text: string): string {
  const found = paragraphs(xml).find((p) => textOf(p).includes(text));
  if (!found) throw new Error(`no paragraph with ${text}`);
  return found;
}

describe("page and styles", () => {
  it.each([
    ["a4", 11906, 16838],
    ["letter", 12240, 15840],
  ] as const)("%s paper is portrait %i × %i twips with 1-inch margins", async (paper, w, h) => {
    const pkg = await build("Text", { paper, title: "Quarterly Plan" });
    expect(pkg.document).toContain(`<w:pgSz w:w="${w}" w:h="${h}" w:orient="portrait"/>`);
    expect(pkg.document).toMatch(/<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440"/);
    expect(pkg.core).toContain("<dc:title>Quarterly Plan</dc:title>");
  });

  it("sets the body font and the heading table", async () => {
    const { styles, document } = await build("# One\n\n## Two\n\n###### Six\n\nBody");
    const defaults = /<w:docDefaults>[\s\S]*?<\/w:docDefaults>/.exec(styles)?.[0] ?? "";
    expect(defaults).toContain('w:ascii="Calibri"');
    expect(defaults).toContain('<w:sz w:val="22"/>');
    expect(defaults).toContain('<w:color w:val="101010"/>');
    expect(defaults).toMatch(/<w:spacing w:after="160" w:line="288"\/>/);
    const heading = (n: number) => new RegExp(`<w:style [^>]*w:styleId="Heading${n}"[\\s\\S]*?</w:style>`).exec(styles)?.[0] ?? "";
    expect(heading(1)).toContain('<w:sz w:val="50"/>');
    expect(heading(1)).toContain("<w:keepNext/>");
    expect(heading(1)).toContain("<w:keepLines/>");
    expect(heading(2)).toMatch(/w:before="400"/);
    expect(heading(6)).toContain('<w:color w:val="4A4A4A"/>');
    expect(document).toContain('<w:pStyle w:val="Heading1"/>');
    expect(document).toContain('<w:pStyle w:val="Heading6"/>');
  });

  it("builds an empty text into a valid one-paragraph document", async () => {
    const { document } = await build("");
    expect(document).toContain("<w:body><w:p/>");
  });
});

describe("lists", () => {
  it("nests bullets with repeating markers, 400 twips a level and a hanging indent", async () => {
    const { document, numbering } = await build("- one\n  - two\n    - three\n      - four\n");
    const ul = abstractNums(numbering).find((a) => a.includes('w:val="◦"')) ?? "";
    const texts = [...ul.matchAll(/<w:lvlText w:val="([^"]*)"\/>/g)].map((m) => m[1]);
    expect(texts.slice(0, 4)).toEqual(["•", "◦", "▪", "•"]);
    expect(texts).toHaveLength(9);
    expect(ul).toContain('<w:color w:val="707070"/>');
    ["one", "two", "three", "four"].forEach((word, level) => {
      const p = paragraphWith(document, word);
      expect(p).toContain(`<w:ilvl w:val="${level}"/>`);
      expect(p).toContain(`<w:ind w:left="${400 * (level + 1)}" w:hanging="400"/>`);
    });
  });

  it("gives each ordered list its own numbering with its start number", async () => {
    const { document, numbering } = await build("1. a\n2. b\n\nText\n\n5. c\n6. d\n");
    const ordered = abstractNums(numbering).filter((a) => a.includes('w:val="%1."'));
    expect(ordered).toHaveLength(2);
    expect(ordered[0]).toContain('<w:start w:val="1"/>');
    expect(ordered[1]).toContain('<w:start w:val="5"/>');
    expect(ordered[1]).toContain('<w:numFmt w:val="decimal"/>');
    expect(ordered[1]).toContain('<w:color w:val="707070"/>');
    const numId = (word: string) => /<w:numId w:val="(\d+)"\/>/.exec(paragraphWith(document, word))?.[1];
    expect(numId("a")).toBe(numId("b"));
    expect(numId("c")).toBe(numId("d"));
    expect(numId("a")).not.toBe(numId("c"));
  });

  it("spaces list paragraphs: tight 60, loose 120, end of the outer list 160", async () => {
    const tight = await build("- a\n- b\n\nAfter");
    expect(paragraphWith(tight.document, "a")).toContain('<w:spacing w:after="60"/>');
    expect(paragraphWith(tight.document, "b")).toContain('<w:spacing w:after="160"/>');
    expect(paragraphWith(tight.document, "After")).not.toContain("<w:spacing");
    const loose = await build("- a\n\n- b\n");
    expect(paragraphWith(loose.document, "a")).toContain('<w:spacing w:after="120"/>');
  });

  it("writes task items without a bullet, starting with the checkbox", async () => {
    const { document } = await build("- [x] done\n- [ ] open\n");
    const done = paragraphWith(document, "done");
    expect(textOf(done)).toBe("☑ done");
    expect(textOf(paragraphWith(document, "open"))).toBe("☐ open");
    expect(done).not.toContain("<w:numPr>");
  });

  it("puts the bullet on an empty paragraph above a leading code block", async () => {
    const { document } = await build("- ```\n  code\n  ```\n  after\n");
    const ps = paragraphs(document);
    const at = ps.findIndex((p) => textOf(p) === "code");
    expect(at).toBeGreaterThan(0);
    expect(ps[at - 1]).toContain("<w:numPr>");
    expect(textOf(ps[at - 1])).toBe("");
    expect(ps[at]).not.toContain("<w:numPr>");
    expect(ps[at]).toContain('<w:ind w:left="560" w:right="160"/>');
  });
});

describe("blocks", () => {
  it("turns a warning callout into a shaded one-cell table with tone colours", async () => {
    const { document } = await build("> [!WARNING]\n> Mind the gap\n");
    const table = /<w:tbl>[\s\S]*?<\/w:tbl>/.exec(document)?.[0] ?? "";
    expect(table).toContain('w:fill="FFF5BD"');
    expect(table).toContain("<w:cantSplit/>");
    expect(table).toMatch(/<w:top w:type="dxa" w:w="180"\/><w:left w:type="dxa" w:w="220"\/>/);
    const title = paragraphWith(table, "Warning");
    expect(title).toContain("<w:b/>");
    expect(title).toContain('<w:color w:val="332400"/>');
    expect(paragraphWith(table, "Mind the gap")).toContain('<w:color w:val="574100"/>');
  });

  it("gives plain quotes a left rule, indent and soft colour", async () => {
    const p = paragraphWith((await build("> quoted words\n")).document, "quoted");
    expect(p).toContain('<w:left w:val="single" w:color="101010" w:sz="18" w:space="11"/>');
    expect(p).toContain('<w:ind w:left="300"/>');
    expect(p).toContain('<w:color w:val="4A4A4A"/>');
  });

  it("repeats header rows and aligns cells from their style", async () => {
    const { document } = await build("| Name | Amount |\n|:--|--:|\n| tea | 12 |\n| coffee, black and strong | 7 |\n");
    const rows = document.match(/<w:tr>[\s\S]*?<\/w:tr>/g) ?? [];
    expect(rows).toHaveLength(3);
    expect(rows[0]).toContain("<w:tblHeader/>");
    expect(rows[0]).toContain('w:fill="F7F7F7"');
    expect(rows[1]).not.toContain("<w:tblHeader/>");
    expect(paragraphWith(rows[1], "12")).toContain('<w:jc w:val="right"/>');
    expect(paragraphWith(rows[1], "tea")).toContain('<w:jc w:val="left"/>');
    const cols = [...document.matchAll(/<w:gridCol w:w="(\d+)"\/>/g)].map((m) => Number(m[1]));
    expect(cols[0]).toBeGreaterThan(cols[1]);
    expect(cols[0] + cols[1]).toBeLessThanOrEqual(9026);
    expect(cols[0] + cols[1]).toBeGreaterThan(9024);
  });

  it("fills missing cells so every row has every column", async () => {
    const { document } = await build("| a | b | c |\n|---|---|---|\n| 1 |\n");
    const rows = document.match(/<w:tr>[\s\S]*?<\/w:tr>/g) ?? [];
    expect(rows[1].match(/<w:tc>/g)).toHaveLength(3);
  });

  it("writes code as one shaded monospace paragraph with line breaks", async () => {
    const { document } = await build("```\nfirst\n  second\n```\n");
    const p = paragraphWith(document, "first");
    expect(p).toContain('w:ascii="Courier New"');
    expect(p).toContain('w:fill="F7F7F7"');
    expect(p).toContain('<w:top w:val="single" w:color="EBEBEB" w:sz="4" w:space="8"/>');
    expect(p.match(/<w:br\/>/g)).toHaveLength(1);
    expect(textOf(p)).toBe("first  second");
  });

  it("draws a horizontal rule as a bottom border", async () => {
    const { document } = await build("a\n\n---\n\nb");
    expect(document).toContain('<w:bottom w:val="single" w:color="DDDDDD" w:sz="6" w:space="1"/>');
  });

  it("reads raw HTML blocks as text lines with bold summaries", async () => {
    const { document } = await build("<details>\n<summary>More &amp; less</summary>\n<!-- hidden -->\nLine one<br>Line two\n</details>\n");
    const texts = paragraphs(document).map(textOf);
    expect(texts).toEqual(["More &amp; less", "Line one", "Line two"]);
    expect(paragraphWith(document, "More")).toContain("<w:b/>");
    expect(document).not.toContain("hidden");
  });
});

describe("inline runs", () => {
  it("maps marks, links, keyboard and inline code", async () => {
    const { document } = await build(
      "**b** *i* ~~s~~ <u>u</u> ==hi== <kbd>K</kbd> `code` [site](https://example.com/a?b=1&c=2)",
    );
    const run = (text: string) => (document.match(/<w:r>[\s\S]*?<\/w:r>/g) ?? []).find((r) => textOf(r) === text) ?? "";
    expect(run("b")).toContain("<w:b/>");
    expect(run("i")).toContain("<w:i/>");
    expect(run("s")).toContain("<w:strike/>");
    expect(run("u")).toContain('<w:u w:val="single"/>');
    expect(run("hi")).toContain('w:fill="FFF5BD"');
    expect(run("K")).toContain('<w:sz w:val="19"/>');
    expect(run("K")).toContain('<w:bdr w:val="single" w:color="DDDDDD" w:sz="4" w:space="0"/>');
    expect(run("code")).toContain('w:fill="F0F0F0"');
    expect(run("code")).toContain('w:ascii="Courier New"');
    expect(run("site")).toContain('<w:color w:val="0048E3"/>');
    expect(document).toMatch(/<w:hyperlink [^>]*r:id="[^"]+"/);
  });

  it("keeps a heading's own spacing inside a list, and leaves an empty link address unlinked", async () => {
    const { document } = await build("- # Title\n\n[nowhere]()");
    const heading = paragraphWith(document, "Title");
    expect(heading).toContain('<w:pStyle w:val="Heading1"/>');
    expect(heading).not.toContain("<w:spacing");
    expect(heading).not.toContain("<w:numPr>");
    expect(paragraphWith(document, "nowhere")).not.toContain("<w:hyperlink");
  });

  it("escapes hostile text everywhere it is written", async () => {
    const hostile = 'a <b>&amp;</b> "q" \'x\' ]]> <w:p/> \u0001\u000b';
    const image = "![" + '"/><evil a="' + "](local.png)";
    const { document, files } = await build(`${hostile.replace(/</g, "\\<")}\n\n\`${hostile}\`\n\n${image}\n\n\`\`\`\n</w:t><w:r>\n\`\`\``, {
      image: () => onePixelPng(10, 10),
    });
    expect(document).not.toContain("<evil");
    // Characters XML cannot hold would make the package unreadable.
    expect(document).not.toMatch(/[\u0001-\u0008\u000b\u000c\u000e-\u001f]/);
    expect(document).not.toContain("</w:t><w:r>\n");
    expect(textOf(document)).toContain("&lt;w:p/&gt;");
    expect(document).toContain("&lt;/w:t&gt;&lt;w:r&gt;");
    // The package still parses as XML.
    const jsdom = "jsdom"; // untyped package: load it by name
    const { JSDOM } = (await import(/* @vite-ignore */ jsdom)) as {
      JSDOM: new (html: string) => { window: { DOMParser: typeof DOMParser } };
    };
    const parsed = new (new JSDOM("").window.DOMParser)().parseFromString(document, "application/xml");
    expect(parsed.getElementsByTagName("parsererror")).toHaveLength(0);
    expect(Object.keys(files).some((f) => f.startsWith("word/media/"))).toBe(true);
  });
});

describe("footnotes", () => {
  it("makes Word footnotes at 9 pt; a reference inside a note is a superscript number", async () => {
    const { document, footnotes } = await build("Claim[^a] and more[^b].\n\n[^a]: First note, see[^b].\n[^b]: Second note.\n");
    expect(document.match(/<w:footnoteReference w:id="\d+"\/>/g)).toHaveLength(2);
    const notes = footnotes.match(/<w:footnote w:id="[1-9]\d*">[\s\S]*?<\/w:footnote>/g) ?? [];
    expect(notes).toHaveLength(2);
    const [first = "", second = ""] = notes;
    expect(first).toContain('<w:sz w:val="18"/>');
    expect(first).toContain('<w:spacing w:after="0" w:line="240"/>');
    expect(textOf(first)).toBe("First note, see2.");
    expect(first).toMatch(/<w:vertAlign w:val="superscript"\/><\/w:rPr><w:t xml:space="preserve">2<\/w:t>/);
    expect(textOf(second)).toBe("Second note.");
    expect(textOf(document)).not.toContain("Second note");
  });
});

describe("pictures", () => {
  it("scales a wide picture to the body width and keeps its proportions", async () => {
    const { document } = await build("![Chart](chart.png)", { image: () => onePixelPng(2000, 1000) });
    // 9026 twips / 15 = 601.7 px → 602 px wide; 1000 × the same factor → 301 px; 9525 EMU a pixel.
    expect(document).toContain(`<wp:extent cx="${602 * 9525}" cy="${301 * 9525}"/>`);
    expect(document).toMatch(/<wp:docPr [^>]*name="Chart" descr="Chart"/);
  });

  it("caps a tall picture at the page height between the margins", async () => {
    const { document } = await build("![t](t.png)", { image: () => onePixelPng(100, 5000) });
    const h = Math.round(5000 * ((16838 - 2880) / 15 / 5000));
    expect(document).toContain(`cy="${h * 9525}"`);
  });

  it("calls the callbacks in document order and falls back to alt text or source", async () => {
    const calls: string[] = [];
    const { document } = await build(
      "![first](a.png) ![](https://remote/b.png)\n\n```mermaid\ngraph TD; A-->B\n```\n\n![last](c.png)\n",
      {
        image: (src) => {
          calls.push(`image ${src}`);
          return src === "c.png" ? onePixelPng(20, 10) : null;
        },
        diagram: (text) => {
          calls.push(`diagram ${text.trim()}`);
          throw new Error("render failed");
        },
      },
    );
    expect(calls).toEqual(["image a.png", "image https://remote/b.png", "diagram graph TD; A-->B", "image c.png"]);
    const alt = paragraphWith(document, "first");
    expect(alt).toContain("<w:i/>");
    expect(textOf(alt)).toBe("first https://remote/b.png");
    expect(paragraphWith(document, "graph TD")).toContain('w:ascii="Courier New"');
    expect(document).toMatch(/<wp:docPr [^>]*name="last"/);
  });

  it("centres a rendered diagram", async () => {
    const { document } = await build("```mermaid\ngraph TD; A-->B\n```\n", { diagram: () => onePixelPng(300, 200) });
    const p = paragraphs(document)[0];
    expect(p).toContain('<w:jc w:val="center"/>');
    expect(p).toMatch(/<wp:docPr [^>]*name="Diagram"/);
    expect(p).toContain('<w:spacing w:after="240" w:before="120"/>');
  });
});

describe("math", () => {
  it("writes inline and display formulas as Office math", async () => {
    const { document } = await build("Inline $a^2+b^2$ here.\n\n$$\n\\int_0^1 x\\,dx\n$$\n");
    const inline = paragraphWith(document, "Inline");
    expect(inline).toContain("<m:oMath ");
    expect(inline).not.toContain("m:oMathPara");
    expect(document).toMatch(/<w:p><w:pPr><w:spacing w:after="240" w:before="120"\/><w:jc w:val="center"\/><\/w:pPr><m:oMathPara xmlns:m=/);
    expect(document).not.toContain("annotation");
  });

  it("writes an invalid formula as italic Cambria Math text", async () => {
    const { document } = await build("Bad $\\frac{1}{$ formula and $\\badmacro{x}$.");
    const fallback = (document.match(/<w:r>[\s\S]*?<\/w:r>/g) ?? []).filter((r) => r.includes("Cambria Math"));
    expect(fallback.length).toBeGreaterThan(0);
    expect(fallback[0]).toContain("<w:i/>");
  });

  it("numbers a display equation with a grey label", async () => {
    const { document } = await build("$$\nE=mc^2\n$$ (7)\n");
    const p = paragraphs(document)[0];
    expect(p).toContain("<m:oMath ");
    expect(textOf(p)).toBe("    (7)");
    expect(p).toContain('<w:color w:val="707070"/>');
  });
});
