// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { breakOutsideDrawing, clampLinesToFrame } from "../whole-drawings";

/** A rendered page: `html` inside a wrapper, and the layout's overflow from the element `at` to the end. */
function page(html: string, at: string): { root: HTMLElement; overflow: Range } {
  const root = document.createElement("div");
  root.innerHTML = html;
  const overflow = document.createRange();
  overflow.setStartBefore(root.querySelector(at)!);
  overflow.setEndAfter(root.lastChild!);
  return { root, overflow };
}

const DIAGRAM = '<div class="md-mermaid"><svg><rect id="r"></rect><g id="actor"><line id="life"></line></g></svg></div>';

describe("breakOutsideDrawing", () => {
  it("moves a break inside a diagram to before the diagram", () => {
    const { root, overflow } = page(`<p>Before.</p>${DIAGRAM}<p id="after">After.</p>`, "#life");
    const moved = breakOutsideDrawing(overflow, root)!;
    expect(moved.startContainer).toBe(root);
    expect(root.childNodes[moved.startOffset]).toBe(root.querySelector(".md-mermaid"));
    expect(moved.toString()).toContain("After.");
  });

  it("keeps a diagram that opens the page whole and breaks after it", () => {
    const { root, overflow } = page(`<div class="md-block">${DIAGRAM}</div><p id="after">After.</p>`, "#actor");
    const moved = breakOutsideDrawing(overflow, root)!;
    expect(root.childNodes[moved.startOffset]).toBe(root.querySelector("#after"));
  });

  it.each([
    ["a break outside any drawing", `<p>Before.</p>${DIAGRAM}<p id="after">After.</p>`, "#after"],
    ["a break right before the diagram", `<p>Before.</p>${DIAGRAM}<p>After.</p>`, ".md-mermaid"],
    ["a diagram that opens the page with nothing after it", DIAGRAM, "#life"],
  ])("leaves the layout's choice for %s", (_, html, at) => {
    const { root, overflow } = page(html, at);
    expect(breakOutsideDrawing(overflow, root)).toBeUndefined();
  });

  it("answers nothing when nothing overflowed", () => {
    expect(breakOutsideDrawing(undefined, document.createElement("div"))).toBeUndefined();
  });
});

describe("clampLinesToFrame", () => {
  it("ends lines at the drawing's frame and leaves the rest", () => {
    const box = document.createElement("div");
    box.innerHTML =
      '<svg viewBox="-8 -8 578 871"><line id="life" x1="75" y1="5" x2="75" y2="2000"></line>' +
      '<line id="short" x1="0" y1="10" x2="600" y2="10"></line><line id="loose" x1="a"></line></svg>';
    clampLinesToFrame(box.querySelector("svg")!);
    const attrs = (id: string) => ["x1", "y1", "x2", "y2"].map((n) => box.querySelector(`#${id}`)!.getAttribute(n));
    expect(attrs("life")).toEqual(["75", "5", "75", "863"]);
    expect(attrs("short")).toEqual(["0", "10", "570", "10"]);
    expect(attrs("loose")).toEqual(["a", null, null, null]);
  });
});
