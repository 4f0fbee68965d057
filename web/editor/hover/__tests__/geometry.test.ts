import { describe, expect, it } from "vitest";
import {
  findGap,
  firstBottomAtOrBelow,
  focusReference,
  horizontalExtent,
  insertLineAfter,
  lastTopAtOrAbove,
  toolsTop,
  typewriterOffset,
  type Box,
  type HoverTarget,
  type OpenEdit,
} from "../geometry";

const box = (top: number, bottom: number, left = 100, right = 700): Box => ({ top, bottom, left, right });
const origin = { top: 50, left: 80 };

describe("gap line", () => {
  // Two blocks: 100–200 and 200+space–300+space.
  const pair = (space: number, a = box(100, 200), b = box(200 + space, 300 + space)) => [a, b];
  it.each([
    ["6 px apart: a margin, no gap", pair(6), 203, null],
    ["8 px apart: a gap in the middle", pair(8), 203, { top: 204 - 50, left: 20, width: 600, height: 8 }],
    ["inside a block: none", pair(40), 150, null],
    ["above the first block: none", pair(40), 90, null],
    ["below the last block: none", pair(40), 400, null],
    ["narrower block below: the overlap of both", pair(20, box(100, 200, 100, 700), box(220, 300, 140, 600)), 210, { top: 160, left: 60, width: 460, height: 20 }],
  ])("%s", (_name, boxes, y, expected) => {
    expect(findGap(boxes.length, (i) => boxes[i], y, origin)).toEqual(expected);
  });

  it("finds the pair among many blocks by halving", () => {
    const boxes = Array.from({ length: 5000 }, (_, i) => box(i * 30, i * 30 + 20));
    let measured = 0;
    const gap = findGap(boxes.length, (i) => (measured++, boxes[i]), 3000 * 30 + 25, { top: 0, left: 0 });
    expect(gap?.top).toBe(3000 * 30 + 25);
    expect(measured).toBeLessThan(40);
  });
});

describe("insertion line below a hover target", () => {
  const blocks = [
    { kind: "heading", start: 0, end: 1 },
    { kind: "paragraph", start: 2, end: 4 },
    { kind: "paragraph", start: 5, end: 6 },
  ];
  // Committing the open edit (lines 2–4) adds `delta` lines.
  it.each<[string, HoverTarget, OpenEdit | null, number, number, boolean]>([
    ["a block without an open editor: its end", 5, null, 0, 6, false],
    ["a line that starts no block: the line itself", 3, null, 0, 3, false],
    ["the open editor: its end after the commit", "edit", { start: 2, end: 4 }, 2, 6, true],
    ["the open editor that lost lines", "edit", { start: 2, end: 4 }, -1, 3, true],
    ["a block after the open editor moves with the delta", 5, { start: 2, end: 4 }, 3, 9, true],
    ["a block before the open editor stays", 0, { start: 2, end: 4 }, 3, 1, true],
    ["the open editor when none is open", "edit", null, 0, 0, false],
  ])("%s", (_name, target, edit, delta, expected, commits) => {
    let committed = false;
    const line = insertLineAfter(target, blocks, edit, () => ((committed = true), delta));
    expect(line).toBe(expected);
    expect(committed).toBe(commits);
  });
});

describe("tools placement", () => {
  it("spans every non-empty box, relative to the article", () => {
    expect(horizontalExtent([box(0, 10, 100, 700), box(0, 10, 40, 760), box(0, 10, 0, 0)], 80)).toEqual({ from: -40, to: 680 });
    expect(horizontalExtent([box(0, 10, 5, 5)], 0)).toBeNull();
  });

  it.each([
    ["first line near the top: centred on it", { top: 100 }, { top: 110, bottom: 130 }, 28, 100 + 20 - 12 - 50],
    ["first line far down: the line height", { top: 100 }, { top: 300, bottom: 320 }, 32, 100 + 4 - 50],
    ["no text, unknown line height: the top", { top: 100 }, null, NaN, 50],
    ["line height under 24: the top", { top: 100 }, null, 18, 50],
  ])("%s", (_name, element, line, lh, expected) => {
    expect(toolsTop(element, line, lh, 50)).toBe(expected);
  });
});

describe("reading positions", () => {
  const bottoms = [100, 200, 300, 400];
  it.each([
    ["reference above all: the first", 50, 0],
    ["on a bottom edge: that block", 200, 1],
    ["between: the next", 250, 2],
    ["below all: the last, so something stays lit", 900, 3],
  ])("focus centre %s", (_name, reference, index) => {
    expect(firstBottomAtOrBelow(bottoms.length, (i) => bottoms[i], reference)).toBe(index);
  });
  it("no blocks: none", () => expect(firstBottomAtOrBelow(0, () => 0, 10)).toBe(-1));

  it("focus reference: the top at first, at most half the height down", () => {
    expect([0, 100, 300, 5000].map((s) => focusReference(40, s, 600))).toEqual([40, 140, 340, 340]);
  });

  const tops = [0, 500, 1000];
  it.each([
    ["before any heading", -10, -1],
    ["on a heading's top", 500, 1],
    ["past the last", 4000, 2],
  ])("section %s", (_name, reference, index) => {
    expect(lastTopAtOrAbove(tops.length, (i) => tops[i], reference)).toBe(index);
  });

  it("typewriter scrolls by the caret's distance from the middle, not within 4 px", () => {
    const scroller = { top: 0, bottom: 800 };
    expect(typewriterOffset({ top: 600, bottom: 620 }, scroller)).toBe(210);
    expect(typewriterOffset({ top: 392, bottom: 412 }, scroller)).toBe(0);
    expect(typewriterOffset({ top: 100, bottom: 120 }, scroller)).toBe(-290);
  });
});
