// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import {
  gridFromClipboard,
  gridToModel,
  parseHtmlTable,
  pasteGrid,
  readClipboardTable,
  readTabSeparated,
  subTable,
  writeTabSeparated,
} from "../clipboard-formats";
import { formatTable, parseTable, type TableModel } from "@/check/table-model";

const model: TableModel = {
  align: ["left", "center", null],
  rows: [
    ["Name", "城市", "Note"],
    ["a\\|b", "東京 🍣", 'say "hi"'],
    ["x", "", "end"],
  ],
};

describe("readTabSeparated", () => {
  it.each([
    ["plain rows", "a\tb\nc\td", [["a", "b"], ["c", "d"]]],
    ["a final line break adds no row", "a\tb\n", [["a", "b"]]],
    ["CRLF line ends", "a\tb\r\nc\td\r\n", [["a", "b"], ["c", "d"]]],
    ["a quoted tab stays in its cell", '"a\tb"\tc', [["a\tb", "c"]]],
    ["a quoted line break becomes <br>", '"one \n two"\tc\nd\te', [["one<br>two", "c"], ["d", "e"]]],
    ["doubled quotes inside quotes", '"say ""hi"""\tx', [['say "hi"', "x"]]],
    ["a quote inside an unquoted field is kept", 'a"b\tc', [['a"b', "c"]]],
    ["fields are trimmed", "  a \t b  ", [["a", "b"]]],
    ["an empty row between others stays", "a\t\n\t\nb\t", [["a", ""], ["", ""], ["b", ""]]],
  ])("%s", (_name, text, want) => {
    expect(readTabSeparated(text)).toEqual(want);
  });

  it("reads back what writeTabSeparated writes, quotes and all", () => {
    const grid = [["a\tb", 'q"uote', "plain"], ["x", "", "日本語"]];
    expect(readTabSeparated(writeTabSeparated(grid))).toEqual(grid);
    expect(writeTabSeparated([['say "hi"', "a\nb"]])).toBe('"say ""hi"""\t"a\nb"');
  });
});

describe("parseHtmlTable", () => {
  it("reads header, body and footer rows, folding white space and marking breaks", () => {
    const html = `<table><thead><tr><th> Name </th><th>City</th></tr></thead>
      <tbody><tr><td><p><b>Ada</b>\n  Lovelace</p></td><td>Lon<br>don <br/> UK</td></tr></tbody>
      <tfoot><tr><td>Sum</td><td>1</td></tr></tfoot></table>`;
    expect(parseHtmlTable(html, "<br>")).toEqual([
      ["Name", "City"],
      ["Ada Lovelace", "Lon<br>don<br>UK"],
      ["Sum", "1"],
    ]);
    expect(parseHtmlTable(html, "\n")[1][1]).toBe("Lon\ndon\nUK");
  });

  it("reads a spreadsheet-style document with style sheets and office mark-up", () => {
    const html = `<html xmlns:o="urn:schemas-microsoft-com:office:office"><head><style>td{mso-number-format:General}</style></head>
      <body><!--StartFragment--><table border=0><col width=64><tr height=20><td class=xl65>1</td><td>two<br>lines</td></tr>
      <tr><td colspan=2 style="mso-ignore:colspan">wide</td></tr><tr><td>a</td><td>b</td></tr></table><!--EndFragment--></body></html>`;
    expect(parseHtmlTable(html, "<br>")).toEqual([
      ["1", "two<br>lines"],
      ["wide", ""],
      ["a", "b"],
    ]);
  });

  it("reads a word-processor table: paragraphs, spans, non-breaking spaces and soft breaks", () => {
    const html = `<table class=MsoTableGrid><tr><td width=200 valign=top><p class=MsoNormal><span lang=EN-GB>Total&nbsp;<o:p></o:p></span></p></td>
      <td><p class=MsoNormal><b><span>42</span></b><br>\n  <i>units</i></p><p class=MsoNormal>&nbsp;</p></td></tr></table>`;
    expect(parseHtmlTable(html, "<br>")).toEqual([["Total", "42<br>units"]]);
  });

  it("keeps columns in line under merged cells", () => {
    const html = `<table><tr><td rowspan="2">A</td><td>B</td><td>C</td></tr><tr><td>D</td><td>E</td></tr>
      <tr><td colspan="2">F</td><td>G</td></tr></table>`;
    expect(parseHtmlTable(html, " ")).toEqual([
      ["A", "B", "C"],
      ["", "D", "E"],
      ["F", "", "G"],
    ]);
  });

  it("takes only the first table's own rows; nested table text stays in its cell", () => {
    const html = `<p>x</p><table><tr><td>outer<table><tr><td>in</td></tr></table></td><td>2</td></tr></table><table><tr><td>second</td></tr></table>`;
    expect(parseHtmlTable(html, " ")).toEqual([["outerin", "2"]]);
  });

  it("reads text only: scripts do not run and markup is not kept", () => {
    const w = window as unknown as { pwned?: boolean };
    const html = `<table><tr><td><img src=x onerror="window.pwned=true">&lt;b&gt;<script>window.pwned=true</script></td></tr></table>`;
    const grid = parseHtmlTable(html, " ");
    expect(grid[0][0]).toContain("<b>");
    expect(grid[0][0]).not.toContain("<img");
    expect(w.pwned).toBeUndefined();
  });

  it("a text without a table gives an empty grid; a huge colspan is capped", () => {
    expect(parseHtmlTable("<p>no table</p>", " ")).toEqual([]);
    expect(parseHtmlTable('<table><tr><td colspan="100000">x</td></tr></table>', " ")[0].length).toBe(99);
  });
});

describe("gridFromClipboard", () => {
  it.each<[string, string, string, string[][] | null]>([
    ["a pipe table keeps its header as a row", "| a | b |\n|---|---|\n| 1 | 2 |", "", [["a", "b"], ["1", "2"]]],
    ["CRLF pipe tables", "| a | b |\r\n| - | - |\r\n", "", [["a", "b"]]],
    ["HTML table with a break in a cell", "x\ty", "<TABLE\n><tr><td>a<br>b</td><td>c</td></tr></TABLE>", [["a<br>b", "c"]]],
    ["tab-separated text", "1\t2\n3\t4\n", "", [["1", "2"], ["3", "4"]]],
    ["one word goes into the cell", "word", "", null],
    ["one value without a tab", "a | b", "", null],
    ["a single row of one cell", "only\n", "<table><tr><td>only</td></tr></table>", null],
    ["HTML without a table tag is not a table", "plain", "<tablet>x</tablet>", null],
  ])("%s", (_name, plain, html, want) => {
    expect(gridFromClipboard(plain, html)).toEqual(want);
  });
});

describe("round trips", () => {
  it("model → Markdown → model keeps cells, escapes, wide characters and alignment", () => {
    expect(parseTable(formatTable(model))).toEqual(model);
    expect(readClipboardTable(formatTable(model), "")).toEqual(model);
  });

  it("model → tab-separated → model keeps the cells", () => {
    const back = readClipboardTable(writeTabSeparated(model.rows), "");
    expect(back?.rows).toEqual(model.rows);
    expect(back?.align).toEqual([null, null, null]);
  });

  it("model → HTML → model keeps the cells", () => {
    const esc = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;");
    const html = `<table>${model.rows.map((r) => `<tr>${r.map((c) => `<td>${esc(c)}</td>`).join("")}</tr>`).join("")}</table>`;
    expect(readClipboardTable("ignored text", html)?.rows).toEqual(model.rows);
  });

  it("a bare pipe in a pasted cell is escaped when written back", () => {
    const m = gridToModel(readTabSeparated("a|b\tc\n1\t2"))!;
    expect(formatTable(m).split("\n")[0]).toBe("| a\\|b | c   |");
    expect(parseTable(formatTable(m))?.rows[0]).toEqual(["a\\|b", "c"]);
  });
});

describe("pasteGrid and subTable", () => {
  const base: TableModel = { align: ["right", null], rows: [["h1", "h2"], ["a", "b"]] };

  it("two rows of two values at the last row grow a 2 × 2 table to 3 rows", () => {
    const { model: m, range } = pasteGrid(base, [["1", "2"], ["3", "4"]], { row: 1, col: 0 });
    expect(m).toEqual({ align: ["right", null], rows: [["h1", "h2"], ["1", "2"], ["3", "4"]] });
    expect(range).toEqual({ top: 1, left: 0, bottom: 2, right: 1 });
  });

  it("ragged grids keep old cells where they do not reach; new columns are unaligned", () => {
    const { model: m, range } = pasteGrid(base, [["x", "y", "z"], ["w"]], { row: 0, col: 1 });
    expect(m.align).toEqual(["right", null, null, null]);
    expect(m.rows).toEqual([["h1", "x", "y", "z"], ["a", "w", "", ""]]);
    expect(range).toEqual({ top: 0, left: 1, bottom: 1, right: 3 });
  });

  it("a selection of body rows becomes a table headed by its first row", () => {
    const t: TableModel = { align: ["left", "center", "right"], rows: [["H", "I", "J"], ["1", "2", "3"], ["4", "5", "6"]] };
    const sub = subTable(t, { top: 1, left: 1, bottom: 2, right: 2 });
    expect(sub).toEqual({ align: ["center", "right"], rows: [["2", "3"], ["5", "6"]] });
    expect(formatTable(sub).split("\n")[0]).toBe("|  2  |   3 |");
  });
});
