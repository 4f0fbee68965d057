// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { selectionHtml } from "../selection-copy";

const ARTICLE = [
  "<p>One <strong>bold phrase</strong> here.</p>",
  "<p>Two <em>words</em>.</p>",
  "<table><tbody><tr><td>a1</td><td>b1</td></tr></tbody></table>",
].join("");

function setup() {
  document.body.innerHTML = `<div id="out">outside</div><article>${ARTICLE}</article>`;
  return document.querySelector("article")!;
}

function text(node: Node, from: string, offset = 0): [Node, number] {
  const walker = document.createTreeWalker(node, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) if (n.textContent!.includes(from)) return [n, n.textContent!.indexOf(from) + offset];
  throw new Error(from);
}

describe("copy of rendered text", () => {
  it.each([
    ["part of a bold phrase stays bold", "bold", 1, "bold", 4, "<strong>old</strong>"],
    ["across two paragraphs: both paragraphs", "One", 0, "words", 5, "<p>One <strong>bold phrase</strong> here.</p><p>Two <em>words</em></p>"],
    ["part of a table row keeps the row", "a1", 1, "b1", 1, "<table><tbody><tr><td>1</td><td>b</td></tr></tbody></table>"],
  ])("%s", (_name, from, fromAt, to, toAt, expected) => {
    const article = setup();
    const range = document.createRange();
    range.setStart(...text(article, from, fromAt));
    range.setEnd(...text(article, to, toAt));
    expect(selectionHtml(range, article)).toBe(expected);
  });

  it("a selection starting outside the article is clipped to it; one wholly outside gives nothing", () => {
    const article = setup();
    const range = document.createRange();
    range.setStart(document.getElementById("out")!.firstChild!, 2);
    range.setEnd(...text(article, "bold", 4));
    expect(selectionHtml(range, article)).toBe("<p>One <strong>bold</strong></p>");
    range.setEnd(document.getElementById("out")!.firstChild!, 5);
    expect(selectionHtml(range, article)).toBeNull();
  });
});
