import { describe, expect, it } from "vitest";
import { rowRuns, rowWindow } from "../grid-window";

describe("rows a large grid keeps", () => {
  it.each([
    // view top, bottom (px from the body's top), row height, last row → window
    [0, 800, 40, 200, { first: 1, last: 32 }],
    [4000, 4800, 40, 200, { first: 88, last: 136 }],
    [7600, 8400, 40, 200, { first: 176, last: 200 }],
    [-500, -100, 40, 200, { first: 1, last: 8 }],
  ] as const)("view %i to %i px, rows of %i px", (top, bottom, h, last, want) => {
    const got = rowWindow(top as number, bottom as number, h as number, last as number);
    expect(got).toEqual(want);
    // Every row in the view is kept.
    const firstSeen = Math.max(1, 1 + Math.floor((top as number) / (h as number)));
    const lastSeen = Math.min(last as number, 1 + Math.ceil((bottom as number) / (h as number)));
    if (firstSeen <= lastSeen) expect(got.first <= firstSeen && got.last >= Math.min(lastSeen, last as number)).toBe(true);
  });

  it.each([
    [null, 5, 3, [{ kind: "rows", from: 1, to: 5 }]],
    [{ first: 10, last: 20 }, 40, 15, [{ kind: "spacer", count: 9 }, { kind: "rows", from: 10, to: 20 }, { kind: "spacer", count: 20 }]],
    [
      { first: 10, last: 20 },
      40,
      30,
      [{ kind: "spacer", count: 9 }, { kind: "rows", from: 10, to: 20 }, { kind: "spacer", count: 9 }, { kind: "rows", from: 30, to: 30 }, { kind: "spacer", count: 10 }],
    ],
    [{ first: 1, last: 20 }, 40, 0, [{ kind: "rows", from: 1, to: 20 }, { kind: "spacer", count: 20 }]],
  ] as const)("window %j of %i rows keeping row %i", (window, last, keep, runs) => {
    const got = rowRuns(window, last, keep);
    expect(got).toEqual(runs);
    // Runs cover every body row exactly once.
    const covered = got.reduce((n, r) => n + (r.kind === "rows" ? r.to - r.from + 1 : r.count), 0);
    expect(covered).toBe(last);
  });
});
