// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { pageContentCut } from "../page-cut";

const PAGE =
  '<h2 data-ref="h">Part</h2><table data-ref="t"><tbody data-ref="b">' +
  '<tr data-ref="r1"><td data-ref="c1">one</td><td data-ref="c2">two</td></tr>' +
  '<tr data-ref="r2"><td data-ref="c3">three</td></tr></tbody></table><p data-ref="p">after</p>';

/** A page wrapper holding PAGE, with the library's index of its copies. */
function page(): HTMLElement & { indexOfRefs: Record<string, Element> } {
  const wrapper = Object.assign(document.createElement("div"), { indexOfRefs: {} as Record<string, Element> });
  wrapper.innerHTML = PAGE;
  for (const el of wrapper.querySelectorAll("[data-ref]")) wrapper.indexOfRefs[el.getAttribute("data-ref")!] = el;
  return wrapper;
}

const textOf = (wrapper: Element, ref: string): Node => wrapper.querySelector(`[data-ref="${ref}"]`)!.firstChild!;

describe("page content cut", () => {
  // [the node appended, whether it came empty, the page just after it was appended]
  const cases: [string, (w: Element) => Node, boolean, string][] = [
    ["a text inside a cell", (w) => textOf(w, "c2"), false, '<h2 data-ref="h">Part</h2><table data-ref="t"><tbody data-ref="b"><tr data-ref="r1"><td data-ref="c1">one</td><td data-ref="c2">two</td></tr></tbody></table>'],
    ["an opened row", (w) => w.querySelector('[data-ref="r2"]')!, true, '<h2 data-ref="h">Part</h2><table data-ref="t"><tbody data-ref="b"><tr data-ref="r1"><td data-ref="c1">one</td><td data-ref="c2">two</td></tr><tr data-ref="r2"></tr></tbody></table>'],
    ["an opened table", (w) => w.querySelector('[data-ref="t"]')!, true, '<h2 data-ref="h">Part</h2><table data-ref="t"></table>'],
    ["a whole heading", (w) => w.querySelector('[data-ref="h"]')!, false, '<h2 data-ref="h">Part</h2>'],
  ];

  it.each(cases)("after %s, leaves what was there then, and puts the rest back as it was", (_name, pick, empty, then) => {
    const wrapper = page();
    const kept = Array.from(wrapper.querySelectorAll("*"));
    const cut = pageContentCut(wrapper, pick(wrapper), empty)!;
    expect(wrapper.innerHTML).toBe(then);
    for (const [ref, el] of Object.entries(wrapper.indexOfRefs)) expect(wrapper.contains(el), ref).toBe(true);
    cut.putBack();
    expect(wrapper.innerHTML).toBe(PAGE);
    // The same nodes, not copies, and the index finds each again.
    expect(Array.from(wrapper.querySelectorAll("*"))).toEqual(kept);
    for (const el of kept) expect(wrapper.indexOfRefs[el.getAttribute("data-ref")!]).toBe(el);
  });

  it("dropped, leaves the page as it was after the node, and the index forgets what went", () => {
    const wrapper = page();
    pageContentCut(wrapper, textOf(wrapper, "c1"), false)!.drop();
    expect(wrapper.innerHTML).toBe('<h2 data-ref="h">Part</h2><table data-ref="t"><tbody data-ref="b"><tr data-ref="r1"><td data-ref="c1">one</td></tr></tbody></table>');
    expect(Object.keys(wrapper.indexOfRefs).sort()).toEqual(["b", "c1", "h", "r1", "t"]);
  });

  it("is nothing when nothing came after the node", () => {
    const wrapper = page();
    expect(pageContentCut(wrapper, wrapper.querySelector('[data-ref="p"]')!, false)).toBeNull();
    expect(wrapper.innerHTML).toBe(PAGE);
  });
});
