import { describe, expect, it } from "vitest";
import { cn } from "../cn";
import { placeMenu, stepEnabled } from "../menu-geometry";

describe("cn", () => {
  it("keeps 0, flattens lists and drops false values", () => {
    expect(cn("a", false, 0, ["b", null], "")).toBe("a 0 b");
    expect(cn(undefined, ["x", ["y", false]], true)).toBe("x y");
  });
});

describe("placeMenu", () => {
  const size = { width: 208, height: 300, viewportWidth: 1000, viewportHeight: 700 };
  it.each([
    ["opens at the point", { x: 100, y: 100, alignEnd: false }, { left: 100, top: 100 }],
    ["10 px from the right edge keeps 8 px", { x: 990, y: 100, alignEnd: false }, { left: 1000 - 208 - 8, top: 100 }],
    ["right-aligned to an anchor", { x: 500, y: 40, alignEnd: true }, { left: 292, top: 40 }],
    ["right-aligned near the left edge", { x: 100, y: 40, alignEnd: true }, { left: 8, top: 40 }],
    ["moved up near the bottom", { x: 100, y: 600, alignEnd: false }, { left: 100, top: 700 - 300 - 8 }],
    ["taller than the window stays 8 px from the top", { x: 100, y: 600, alignEnd: false, height: 900 }, { left: 100, top: 8 }],
  ])("%s", (_name, at, want) => {
    expect(placeMenu({ ...size, ...at })).toEqual(want);
  });
});

describe("stepEnabled", () => {
  const enabled = [true, false, true, true, false];
  it.each([
    ["down from the last enabled wraps to the first", 3, 1, 0],
    ["up from the first wraps to the last enabled", 0, -1, 3],
    ["skips disabled items", 0, 1, 2],
    ["Home", -1, 1, 0],
    ["End", 5, -1, 3],
  ] as const)("%s", (_name, from, dir, want) => {
    expect(stepEnabled(enabled, from, dir)).toBe(want);
  });
  it("answers -1 when nothing is enabled", () => {
    expect(stepEnabled([false, false], 0, 1)).toBe(-1);
  });
});
