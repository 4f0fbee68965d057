import { describe, expect, it } from "vitest";
import { beginsPastPage, blockedMessage, diagramMessage, extentOnPage, parseLine, tableMessage, type Edges, type Fragment } from "../page-checks";
import { fitTable, type FittableTable } from "../fit-tables";

const content: Edges = { right: 700, bottom: 1000, width: 600 };
const at = (right: number, bottom = 500, width = 100): Edges => ({ right, bottom, width });

describe("page check classification", () => {
  // The tolerance that says the table is wider than the page is the one each column is judged by.
  it.each<[string, Edges[], string | null]>([
    ["every column inside", [at(200), at(400), at(700)], null],
    ["last column within the tolerance", [at(200), at(400), at(701.5)], null],
    ["last column just past the tolerance", [at(200), at(400), at(701.6)], "Table is wider than the page: 1 of 3 columns are cut off."],
    ["two of five columns past the edge", [at(200), at(400), at(600), at(760), at(900)], "Table is wider than the page: 2 of 5 columns are cut off."],
    ["every column past the edge", [at(720), at(800)], "Table is wider than the page: 2 of 2 columns are cut off."],
    ["no cells", [], null],
  ])("table: %s", (_name, cells, expected) => {
    expect(tableMessage(content, cells)).toBe(expected);
  });

  it("never says a table is wider than the page with no column cut", () => {
    for (let right = 690; right <= 720; right += 0.25) {
      const message = tableMessage(content, [at(300), at(500), at(right)]);
      if (message) expect(message).not.toMatch(/: 0 of /);
    }
  });

  const frag = (left: number, right: number, bottom = 500): Fragment => ({ left, right, bottom, width: right - left });
  it.each<[string, Fragment[], boolean, Fragment | null]>([
    ["one fragment on the page", [frag(100, 700)], false, frag(100, 700)],
    ["wider than the page", [frag(100, 900)], false, frag(100, 900)],
    ["split, run on into a column past the page", [frag(100, 700, 980), frag(1794, 2394, 20)], false, frag(100, 700, 980)],
    ["two lines on the page", [frag(120, 400, 300), frag(100, 650, 320)], false, frag(100, 650, 320)],
    ["begins past the page", [frag(1794, 2394)], false, null],
    ["a cut column of a row on the page", [frag(720, 900)], true, frag(720, 900)],
    ["no fragments", [], false, null],
  ])("extent on the page: %s", (_name, fragments, begun, expected) => {
    expect(extentOnPage(fragments, content, begun)).toEqual(expected);
    expect(beginsPastPage(fragments, content)).toBe(fragments.length > 0 && fragments[0].left >= content.right);
  });

  it.each<[string, Edges, number, string | null]>([
    ["fits", at(650, 900, 500), 600, null],
    ["too wide", at(702, 900, 500), 600, "Diagram does not fit on the page."],
    ["too tall", at(650, 1001.6, 500), 600, "Diagram does not fit on the page."],
    ["shown at 54%", at(650, 900, 540), 1000, "Diagram is shrunk to 54% to fit. Its labels may be too small to read."],
    ["shown at 55%", at(650, 900, 550), 1000, null],
    ["no view box", at(650, 900, 10), 0, null],
  ])("diagram %s", (_name, rect, viewBox, expected) => {
    expect(diagramMessage(content, rect, viewBox)).toBe(expected);
  });

  it("tells remote placeholders from missing files", () => {
    expect(blockedMessage("remote")).toBe("Remote image is not loaded, so the PDF shows a placeholder.");
    expect(blockedMessage("missing")).toBe("Image file was not found, so the PDF shows a placeholder.");
    expect(blockedMessage(null)).toBe("Image file was not found, so the PDF shows a placeholder.");
  });

  it("reads line numbers", () => {
    expect([parseLine("12"), parseLine("0"), parseLine(""), parseLine("x"), parseLine(null)]).toEqual([12, 0, null, null, null]);
  });
});

// A table whose width scales with its font size, like real text.
function fakeTable(naturalWidth: number): FittableTable & { sizes: string[] } {
  const sizes: string[] = [];
  const style = {
    overflowWrap: "",
    get fontSize() {
      return sizes.at(-1) ?? "";
    },
    set fontSize(value: string) {
      sizes.push(value);
    },
  };
  return {
    sizes,
    style,
    get scrollWidth() {
      const em = sizes.length ? parseFloat(sizes.at(-1)!) : 1;
      return naturalWidth * em;
    },
  };
}

describe("fitting tables", () => {
  it("a table 1.2 times the width gets 0.735em, then fits", () => {
    const t = fakeTable(1200);
    fitTable(t, 1000);
    expect(t.sizes).toEqual(["0.735em"]);
    expect(t.style.overflowWrap).toBe("");
  });

  it("a table twice the width stops at 0.600em and wraps anywhere", () => {
    const t = fakeTable(2000);
    fitTable(t, 1000);
    expect(t.sizes).toEqual(["0.600em"]);
    expect(t.style.overflowWrap).toBe("anywhere");
  });

  it("a table that fits (within a pixel) is left alone", () => {
    const t = fakeTable(1001);
    fitTable(t, 1000);
    expect(t.sizes).toEqual([]);
  });

  it("measures at most six times", () => {
    let reads = 0;
    const t: FittableTable = {
      style: { fontSize: "", overflowWrap: "" },
      get scrollWidth() {
        reads++;
        return 1030; // text that does not shrink: each step only nudges the size
      },
    };
    fitTable(t, 1000);
    expect(reads).toBeLessThanOrEqual(6);
  });
});
