import { describe, expect, it } from "vitest";
import type { HeadingEntry } from "@/render/blocks";
import { currentHeadingLine, railHeadings, readingFooter } from "../chapters";
import { createEdgeHover, edgeView, isWide, type Timers } from "../edge-state";
import { linkHost, listedLinks } from "../links-list";

/** Timers driven by hand: `advance` runs what is due. */
function manualTimers() {
  let now = 0;
  let next = 0;
  const due = new Map<number, { at: number; fn: () => void }>();
  const timers: Timers = {
    set: (fn, ms) => {
      due.set(++next, { at: now + ms, fn });
      return next;
    },
    clear: (h) => void due.delete(h as number),
  };
  const advance = (ms: number) => {
    now += ms;
    for (const [h, t] of [...due].sort((a, b) => a[1].at - b[1].at)) {
      if (t.at > now) continue;
      due.delete(h);
      t.fn();
    }
  };
  return { timers, advance };
}

describe("edge panels", () => {
  it.each([
    [1238, "m", "medium", true],
    [1237, "m", "medium", false],
    [15 * 33 + 592, "s", "narrow", true],
    [21 * 46 + 591, "xl", "wide", false],
  ])("a body %i px wide with size %s and width %s is wide: %s", (width, size, measure, wide) => {
    expect(isWide(width, size, measure)).toBe(wide);
  });

  it("pins only wide windows whose setting says always; a link preview keeps hover from opening the menu", () => {
    const base = { chaptersSetting: "always", menuSetting: "hover", chaptersAsked: false, sideAsked: false, peekOpen: false };
    expect(edgeView({ ...base, wide: true, hover: { left: false, right: false } })).toEqual({
      leftPinned: true, rightPinned: false, leftOpen: true, rightOpen: false,
    });
    expect(edgeView({ ...base, wide: false, hover: { left: false, right: true } })).toMatchObject({ leftOpen: false, rightOpen: true });
    expect(edgeView({ ...base, wide: false, peekOpen: true, hover: { left: false, right: true } }).rightOpen).toBe(false);
    expect(edgeView({ ...base, wide: false, peekOpen: true, sideAsked: true, hover: { left: false, right: false } }).rightOpen).toBe(true);
  });

  it("hover: opens 90 ms after reaching 28 px, stays in between, closes 260 ms beyond 312 px, and a return cancels the close", () => {
    const { timers, advance } = manualTimers();
    const changes: string[] = [];
    const hover = createEdgeHover((edge, open) => changes.push(`${edge}:${open}`), timers);
    const at = (fromRight: number) => hover.move(1000 - fromRight, 0, 1000);
    at(20);
    advance(89);
    expect(changes).toEqual([]);
    advance(1);
    expect(changes).toEqual(["right:true"]);
    at(200);
    advance(1000);
    expect(changes).toEqual(["right:true"]);
    at(400);
    advance(200);
    at(10); // back within reach before the close fell due
    advance(1000);
    expect(changes).toEqual(["right:true"]);
    at(400);
    advance(260);
    expect(changes).toEqual(["right:true", "right:false"]);
    hover.dispose();
  });

  it("leaving the body closes both edges after 260 ms; a pending value is not scheduled again", () => {
    const { timers, advance } = manualTimers();
    const changes: string[] = [];
    const hover = createEdgeHover((edge, open) => changes.push(`${edge}:${open}`), timers);
    hover.move(5, 0, 1000);
    advance(50);
    hover.move(6, 0, 1000); // same value pending: the first timer stands
    advance(40);
    expect(changes).toEqual(["left:true"]);
    hover.leave();
    advance(259);
    expect(changes).toEqual(["left:true"]);
    advance(1);
    expect(changes).toEqual(["left:true", "left:false"]);
  });
});

const h = (level: number, line: number, text = `H${line}`): HeadingEntry => ({ key: `k${line}`, level, text, line });

describe("chapters", () => {
  it("the rail keeps the two top levels present, at most 32 headings", () => {
    const doc = [h(3, 0), h(4, 2), h(5, 4), h(3, 6)];
    expect(railHeadings(doc).map((x) => x.line)).toEqual([0, 2, 6]);
    expect(railHeadings(Array.from({ length: 40 }, (_, i) => h(2, i)))).toHaveLength(32);
    expect(railHeadings([])).toEqual([]);
  });

  it("the current heading is the last at or before the section", () => {
    const doc = [h(1, 0), h(2, 10), h(2, 20)];
    expect([null, 0, 9, 10, 25].map((s) => currentHeadingLine(doc, s))).toEqual([null, 0, 0, 10, 20]);
  });

  it.each([
    [1, "1 word · 1 min read"],
    [0, "0 words · 1 min read"],
    [460, "460 words · 2 min read"],
    [12000, "12,000 words · 52 min read"],
  ])("%i words read %s", (words, text) => {
    expect(readingFooter(words, "en-US")).toBe(text);
  });
});

describe("links panel", () => {
  it("lists web and mail addresses only, in any case", () => {
    const links = ["https://a.example", "HTTP://b.example", "mailto:x@y.example", "#local", "./file.md", "ftp://c"].map(
      (href, line) => ({ href, text: "", line }),
    );
    expect(listedLinks(links).map((l) => l.href)).toEqual(["https://a.example", "HTTP://b.example", "mailto:x@y.example"]);
  });

  it.each([
    ["https://www.example.org/page", "example.org"],
    ["https://docs.example.org:8080/x", "docs.example.org:8080"],
    ["mailto:someone@example.org", "mailto:someone@example.org"],
    ["https://", "https://"],
  ])("%s shows as %s", (href, host) => {
    expect(linkHost(href)).toBe(host);
  });
});
