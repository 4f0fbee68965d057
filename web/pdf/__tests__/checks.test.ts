// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { checkPages, sourceLineOf } from "../checks";

// jsdom lays nothing out, so each element carries its rectangle in data-rect
// ("right,bottom,width"), and its fragments, where it has more than one, in
// data-fragments (the same, separated by ";"); the content box is 0..600
// wide and 0..900 high.
function rect(value: string): DOMRect {
  const [right, bottom, width] = value.split(",").map(Number);
  return { right, bottom, width, left: right - width, top: 0, height: bottom, x: right - width, y: 0, toJSON() {} } as DOMRect;
}
const rectOf = (el: Element): DOMRect => rect(el.getAttribute("data-rect") ?? "0,0,0");
const fragmentsOf = (el: Element): DOMRect[] =>
  (el.getAttribute("data-fragments") ?? el.getAttribute("data-rect") ?? "0,0,0").split(";").map(rect);

function pages(html: string): HTMLElement {
  const container = document.createElement("div");
  container.innerHTML = html;
  for (const el of container.querySelectorAll("*")) {
    el.getBoundingClientRect = () => rectOf(el);
    el.getClientRects = () => fragmentsOf(el) as unknown as DOMRectList;
  }
  // The image states a browser would report.
  for (const img of container.querySelectorAll("img")) {
    Object.defineProperty(img, "complete", { value: img.hasAttribute("data-complete") });
    Object.defineProperty(img, "naturalWidth", { value: Number(img.getAttribute("data-natural") ?? 0) });
  }
  return container;
}

const page = (inner: string) =>
  `<div class="pagedjs_page"><div class="pagedjs_page_content" data-rect="600,900,600">${inner}</div></div>`;

describe("page checks over laid-out pages", () => {
  it("flags in check order within a page, pages in order, with source lines", () => {
    const container = pages(
      page(`
        <div class="md-block" data-line="9"><pre class="md-code" data-rect="640,100,640">x</pre></div>
        <div class="md-block" data-line="7"><span class="katex-display"><span class="katex" data-rect="700,100,700"></span></span></div>
        <div class="md-block" data-line="5"><img data-complete data-natural="0" data-rect="10,10,10"><img data-rect="10,10,10"></div>
        <div class="md-block" data-line="4"><span class="md-blocked" data-blocked="missing"></span></div>
        <div class="md-block" data-line="3"><div class="md-mermaid"><svg viewBox="0 0 1000 200" data-rect="500,300,500"></svg></div></div>
        <div class="md-block" data-line="1"><table data-rect="800,200,800"><thead><tr>
          <th data-rect="200,20,200"></th><th data-rect="400,20,200"></th><th data-rect="600,20,200"></th>
          <th data-rect="700,20,100"></th><th data-rect="800,20,100"></th></tr></thead></table></div>`) +
        `<div class="pagedjs_page"></div>` +
        page(`<div class="md-block" data-line="20"><span class="md-blocked" data-blocked="remote"></span></div>
          <div class="md-mermaid"><svg viewBox="0 0 100 100" data-rect="500,950,500"></svg></div>`) +
        page(`<div class="md-block" data-line="30"><div class="md-mermaid"><svg viewBox="0 0 500 500" data-rect="500,500,500" data-split-to="a"></svg></div></div>`),
    );
    expect(checkPages(container)).toEqual([
      { page: 1, line: 1, kind: "table", message: "Table is wider than the page: 2 of 5 columns are cut off." },
      { page: 1, line: 3, kind: "diagram", message: "Diagram is shrunk to 50% to fit. Its labels may be too small to read." },
      { page: 1, line: 4, kind: "image", message: "Image file was not found, so the PDF shows a placeholder." },
      { page: 1, line: 5, kind: "image", message: "Image could not be loaded and will be blank." },
      { page: 1, line: 7, kind: "math", message: "Equation is wider than the page." },
      { page: 1, line: 9, kind: "code", message: "Code block is wider than the page." },
      { page: 3, line: null, kind: "diagram", message: "Diagram does not fit on the page." },
      { page: 3, line: 20, kind: "image", message: "Remote image is not loaded, so the PDF shows a placeholder." },
      { page: 4, line: 30, kind: "diagram", message: "Diagram is broken across pages, so it does not draw whole." },
    ]);
  });

  it("flags a block that runs past the page's end, once, unless another finding names it", () => {
    const container = pages(
      page(`
        <div class="md-block" data-line="2" data-rect="600,400,600"><p>fits</p></div>
        <div class="md-block" data-line="4" data-rect="600,3000000,600"><div data-rect="600,3000000,600"></div></div>
        <div class="md-block" data-line="8" data-rect="600,1200,600"><div class="md-mermaid"><svg data-rect="500,1200,500"></svg></div></div>`),
    );
    expect(checkPages(container)).toEqual([
      { page: 1, line: 8, kind: "diagram", message: "Diagram does not fit on the page." },
      { page: 1, line: 4, kind: "block", message: "Content is taller than the page, so the part past its end is cut off." },
    ]);
  });

  // What the page could not hold runs on into columns past its right edge
  // (here from 800 on): no part of it is drawn on the page or wider than it.
  it("reads only what is drawn on the page, not what ran on past the page's end", () => {
    const container = pages(
      page(`
        <div class="md-block" data-line="1"><table data-rect="1400,900,1400" data-fragments="600,300,600;1400,40,600"><tbody>
          <tr data-rect="600,40,600"><td data-rect="300,40,300"></td><td data-rect="600,40,300"></td></tr></tbody></table></div>
        <div class="md-block" data-line="5"><table data-rect="1400,40,600"><tbody>
          <tr data-rect="1400,40,600"><td data-rect="1400,40,600"></td></tr></tbody></table></div>
        <div class="md-block" data-line="9"><pre class="md-code" data-rect="1400,900,1400" data-fragments="600,900,600;1400,20,600">x</pre></div>
        <div class="md-block" data-line="12"><span class="katex-display"><span class="katex" data-rect="1400,900,600"></span></span></div>
        <div class="md-block" data-line="14"><table data-rect="700,200,700"><tbody><tr data-rect="700,40,700">
          <td data-rect="580,40,580"></td><td data-rect="700,40,120" data-fragments="700,40,120;1500,20,120"></td></tr></tbody></table></div>
        <div class="md-block" data-line="16" data-rect="1400,300,600"><p>left off</p></div>
        <div class="md-block" data-line="18" data-rect="1400,500,600"><pre class="md-code" data-rect="1400,500,600">x</pre></div>`),
    );
    expect(checkPages(container)).toEqual([
      { page: 1, line: 14, kind: "table", message: "Table is wider than the page: 1 of 2 columns are cut off." },
      // Blocks left wholly past the page's end are missing from the PDF: said once a page.
      { page: 1, line: 16, kind: "block", message: "Content did not fit on the page and is missing from the PDF." },
    ]);
  });

  it("finds the nearest data-line, the element itself included", () => {
    const root = pages(`<div data-line="3"><p data-line="x"><b id="a">a</b></p><i id="b" data-line="0">b</i></div><em id="c"></em>`);
    expect(sourceLineOf(root.querySelector("#a")!)).toBeNull(); // nearest holder's value is not a number
    expect(sourceLineOf(root.querySelector("#b")!)).toBe(0);
    expect(sourceLineOf(root.querySelector("#c")!)).toBeNull();
    expect(sourceLineOf(root.querySelector("div")!)).toBe(3);
  });
});
