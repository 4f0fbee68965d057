// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { keepBreakSources, noteTextSources, type BreakTokenLike, type BreakTokenMethods } from "../break-source";

class Token implements BreakTokenLike {
  constructor(
    public node: Node,
    public offset: number,
  ) {}
}

// A code block's content: every line's break and indentation is the same text.
function source(): HTMLElement {
  const pre = document.createElement("pre");
  pre.innerHTML = '<code data-ref="c">\n  <span data-ref="a">one</span>\n  <span data-ref="b">two</span>\n  <span data-ref="d">three</span>\n  </code>';
  return pre;
}

/** A page holding the code from its `from`th child on, each placed as the library places it; the page's text nodes in order. */
function page(content: HTMLElement, from: number, offset = 0): { code: HTMLElement; texts: Text[] } {
  const original = content.querySelector("code")!;
  const code = original.cloneNode(false) as HTMLElement;
  Array.from(original.childNodes).slice(from).forEach((node, i) => {
    const clone = node.cloneNode(true);
    if (i === 0 && offset > 0) clone.textContent = node.textContent!.slice(offset);
    code.appendChild(clone);
    noteTextSources(clone, node);
  });
  return { code, texts: Array.from(code.childNodes).filter((n): n is Text => n.nodeType === Node.TEXT_NODE) };
}

// The library's own token: the first text node of the parent that holds the text.
function libraryToken(overflow: Range, _rendered: Element, content: Element): BreakTokenLike | undefined {
  const container = overflow.startContainer;
  const text = container.nodeType === Node.TEXT_NODE ? container : container.childNodes[overflow.startOffset];
  const parent = content.querySelector("code")!;
  const same = Array.from(parent.childNodes).find((n) => n.nodeType === Node.TEXT_NODE && n.textContent!.includes(text.textContent!));
  return same ? new Token(same, container === text ? overflow.startOffset : 0) : undefined;
}

describe("break sources", () => {
  // [case, the page's first child and offset in it, where the overflow begins on the page, the content's child and offset expected]
  const cases: [string, [number, number], (p: { code: HTMLElement; texts: Text[] }) => [Node, number], [number, number]][] = [
    ["inside the indentation of a later line", [3, 0], (p) => [p.texts[0], 1], [4, 1]],
    ["before a whole break between lines", [3, 0], (p) => [p.code, 1], [4, 0]],
    ["inside the rest of a text the page began in", [2, 1], (p) => [p.texts[0], 1], [2, 2]],
  ];

  it.each(cases)("a page's end %s is taken in the content's own node", (_name, [from, offset], at, [child, expected]) => {
    const content = source();
    const laid = page(content, from, offset);
    const layout = { createBreakToken: libraryToken };
    keepBreakSources(layout, Token);
    const overflow = document.createRange();
    overflow.setStart(...at(laid));
    const token = layout.createBreakToken(overflow, laid.code, content)!;
    expect(token.node).toBe(content.querySelector("code")!.childNodes[child]);
    expect(token.offset).toBe(expected);
  });

  it("a break before the text that begins its parent is made before the parent; with no token from the library, one is made", () => {
    const content = source();
    const laid = page(content, 0);
    const layout: BreakTokenMethods = { createBreakToken: () => undefined };
    keepBreakSources(layout, Token);
    const before = document.createRange();
    before.setStart(laid.code, 0);
    expect(layout.createBreakToken(before, laid.code, content)).toEqual(new Token(content.querySelector("code")!, 0));
    const inside = document.createRange();
    inside.setStart(laid.texts[2], 2);
    expect(layout.createBreakToken(inside, laid.code, content)).toEqual(new Token(content.querySelector("code")!.childNodes[4], 2));
  });

  it("leaves a break at an element, or in text placed by nobody, to the library", () => {
    const content = source();
    const laid = page(content, 0);
    const stray = document.createTextNode("\n  ");
    laid.code.appendChild(stray);
    const layout = { createBreakToken: libraryToken };
    keepBreakSources(layout, Token);
    const atSpan = document.createRange();
    atSpan.setStart(laid.code, 1);
    expect(layout.createBreakToken(atSpan, laid.code, content)).toBeUndefined();
    const inStray = document.createRange();
    inStray.setStart(stray, 1);
    expect(layout.createBreakToken(inStray, laid.code, content)!.node).toBe(content.querySelector("code")!.firstChild);
  });
});
