// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { startsWindowDrag } from "../window-drag";

describe("drag regions", () => {
  document.body.innerHTML = `
    <div id="strip" data-drag-region=""></div>
    <div id="brand" data-drag-region=""><button id="home"><span id="label">Tolvane</span></button><span id="text">x</span></div>
    <button id="plain">Open</button>`;
  const el = (id: string) => document.getElementById(id);

  it.each([
    ["the strip, primary button", "strip", 0, true],
    ["plain text inside a region", "text", 0, true],
    ["the strip, secondary button", "strip", 2, false],
    ["a button inside a region keeps its click", "label", 0, false],
    ["outside any region", "plain", 0, false],
  ])("%s", (_name, id, button, want) => {
    expect(startsWindowDrag(el(id), button)).toBe(want);
  });
});
