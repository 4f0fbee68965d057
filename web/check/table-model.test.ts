import { describe, expect, test } from "vitest";
import MarkdownIt from "markdown-it";
import fc from "fast-check";
import { cellAlignment, displayWidth, formatTable, parseTable, splitTableRow, type TableModel } from "./table-model";

describe("splitTableRow", () => {
  test.each([
    ["| a | b |", [" a ", " b "]],
    ["a | b", ["a ", " b"]],
    ["a \\| b", ["a \\| b"]],
    ["| `x|y` |", [" `x", "y` "]],
    ["| a \\|", [" a \\|"]],
    ["a \\\\| b", ["a \\\\| b"]],
    ["", [""]],
    ["   ", [""]],
    ["|", [""]],
    ["||", [""]],
    ["|||", ["", ""]],
  ])("%j", (line, cells) => {
    expect(splitTableRow(line)).toEqual(cells);
  });
});

test("cellAlignment", () => {
  expect([":--", "--:", ":-:", "-", "---"].map(cellAlignment)).toEqual(["left", "right", "center", null, null]);
});

test("displayWidth counts code points, wide ones double", () => {
  expect(displayWidth("漢字")).toBe(4);
  expect(displayWidth("ab")).toBe(2);
  expect(displayWidth("😀")).toBe(2);
  expect(displayWidth("한")).toBe(2);
  expect(displayWidth("𠀀")).toBe(2);
  expect(displayWidth("é")).toBe(1);
});

describe("parseTable", () => {
  test.each([
    ["one line", "| a |"],
    ["word in the divider", "| a |\n| word |"],
    ["spaces between hyphens", "| a |\n| - - |"],
    ["empty divider cell", "| a | b |\n| --- | |"],
  ])("no table: %s", (_, text) => {
    expect(parseTable(text)).toBeNull();
  });

  test("alignment and blank lines", () => {
    expect(parseTable("a | b | c\n\n:-- | --: | :-:\n\n1 | 2 | 3\n")).toEqual({
      align: ["left", "right", "center"],
      rows: [
        ["a", "b", "c"],
        ["1", "2", "3"],
      ],
    });
    expect(parseTable("x\n-")).toEqual({ align: [null], rows: [["x"]] });
  });

  test("short rows are padded; long rows widen the table instead of losing cells", () => {
    const model = parseTable("| a | b | c |\n|---|---|---|\n| 1 |\n| 1 | 2 | 3 | 4 | 5 |")!;
    expect(model.align).toEqual([null, null, null, null, null]);
    expect(model.rows).toEqual([
      ["a", "b", "c", "", ""],
      ["1", "", "", "", ""],
      ["1", "2", "3", "4", "5"],
    ]);
  });
});

describe("formatTable", () => {
  test("one empty cell", () => {
    expect(formatTable({ align: [null], rows: [[""]] })).toBe("|     |\n| --- |");
  });

  test("wide characters and centring", () => {
    expect(formatTable({ align: [null], rows: [["😀"], ["abc"]] })).toBe("| 😀  |\n| --- |\n| abc |");
    expect(formatTable({ align: ["center"], rows: [["abcd"], ["x"]] })).toBe("| abcd |\n| :--: |\n|  x   |");
    expect(formatTable({ align: ["left", "right"], rows: [["a", "b"]] })).toBe("| a   |   b |\n| :-- | --: |");
  });

  test("pipes are escaped once and line breaks become one space", () => {
    expect(formatTable({ align: [null], rows: [["a|b"], ["a\\|b"], ["one  \n   two"]] })).toBe(
      "| a\\|b    |\n| ------- |\n| a\\|b    |\n| one two |",
    );
  });

  test("cells beyond the alignment list are written, not dropped", () => {
    expect(formatTable({ align: [null], rows: [["a", "b"]] })).toBe("| a   | b   |\n| --- | --- |");
  });
});

const cellText = fc
  .array(fc.constantFrom("a", "b", "Z", "1", " ", "|", "\\|", "*", "漢", "😀", "`", "-", ":"), { maxLength: 6 })
  .map((parts) => parts.join("").trim())
  // A lone trailing backslash would escape the pipe after it.
  .filter((t) => !t.endsWith("\\"));

const models = fc
  .integer({ min: 1, max: 4 })
  .chain((columns) =>
    fc.record({
      align: fc.array(fc.constantFrom<TableModel["align"][number]>("left", "right", "center", null), {
        minLength: columns,
        maxLength: columns,
      }),
      rows: fc.array(fc.array(cellText, { minLength: columns, maxLength: columns }), { minLength: 1, maxLength: 4 }),
    }),
  );

test("parseTable reads back what formatTable wrote", () => {
  fc.assert(
    fc.property(models, (model) => {
      const escape = (c: string) => c.split("").map((ch, i) => (ch === "|" && c[i - 1] !== "\\" ? "\\|" : ch)).join("");
      const expected = model.rows.map((r) => r.map(escape));
      expect(parseTable(formatTable(model))).toEqual({ align: model.align, rows: expected });
    }),
  );
});

/** Cells of every row of the first table markdown-it renders, as inline HTML. */
function renderedCells(html: string): string[][] {
  const rows: string[][] = [];
  for (const row of html.matchAll(/<tr>([\s\S]*?)<\/tr>/g)) {
    rows.push([...row[1].matchAll(/<t[hd](?: style="[^"]*")?>([\s\S]*?)<\/t[hd]>/g)].map((m) => m[1]));
  }
  return rows;
}

const md = new MarkdownIt();

test("markdown-it renders the written table with the model's cells", () => {
  fc.assert(
    fc.property(models, (model) => {
      const written = formatTable(model);
      const rendered = renderedCells(md.render(written));
      // Each cell rendered on its own must equal the table cell rendered by the engine.
      // The engine takes "\|" as a literal pipe inside a cell, code spans included.
      const expected = parseTable(written)!.rows.map((r) => r.map((c) => md.renderInline(c.replace(/\\\|/g, "|"))));
      expect(rendered).toEqual(expected);
      const styles = [...md.render(written).matchAll(/<th(?: style="text-align:(\w+)")?>/g)].map((m) => m[1] ?? null);
      expect(styles).toEqual(model.align);
    }),
  );
});

test("a table read with long rows renders every cell once written back", () => {
  const word = fc.string({ unit: fc.constantFrom("a", "b", "q", "漢"), minLength: 1, maxLength: 4 });
  const source = fc
    .tuple(fc.integer({ min: 1, max: 3 }), fc.array(fc.array(word, { minLength: 1, maxLength: 6 }), { minLength: 1, maxLength: 4 }))
    .map(([cols, rows]) => ({
      text: ["| " + rows[0].join(" | ") + " |", "|" + "---|".repeat(cols), ...rows.slice(1).map((r) => r.join(" | "))].join("\n"),
      cells: rows.flat(),
    }));
  fc.assert(
    fc.property(source, ({ text, cells }) => {
      const rendered = renderedCells(md.render(formatTable(parseTable(text)!))).flat();
      // Every source cell is shown, in order, with only empty padding cells added.
      expect(rendered.filter((c) => c !== "")).toEqual(cells);
    }),
  );
});
