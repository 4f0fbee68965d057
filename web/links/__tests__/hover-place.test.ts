// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { hoverLinkAt, placeCard, type Box } from "../hover-place";

const W = 1200;
const H = 800;
const line = (left: number, top: number, bottom = top + 20): Box => ({ left, top, bottom });

describe("placeCard", () => {
  it.each([
    ["below an ordinary link", [line(300, 100)], 110, { left: 300, top: 126 }],
    ["near the right edge, at most width - 332", [line(1100, 100)], 110, { left: W - 332, top: 126 }],
    ["near the left edge, at least 12", [line(2, 100)], 110, { left: 12, top: 126 }],
    ["above a link less than 260 px from the bottom", [line(300, 600)], 610, { left: 300, bottom: H - 600 + 6 }],
    ["exactly 260 px of room stays below", [line(300, 520, 540)], 530, { left: 300, top: 546 }],
  ])("%s", (_, lines, y, expected) => {
    expect(placeCard(lines, lines[0], y, W, H)).toEqual(expected);
  });

  it("uses the line of a wrapped link the pointer rests on, else the whole box", () => {
    const lines = [line(900, 100), line(40, 120)];
    const whole = { left: 40, top: 100, bottom: 140 };
    expect(placeCard(lines, whole, 130, W, H)).toEqual({ left: 40, top: 146 });
    expect(placeCard(lines, whole, 105, W, H)).toEqual({ left: 868, top: 126 });
    expect(placeCard(lines, whole, 400, W, H)).toEqual({ left: 40, top: 146 });
    // Opening upwards: 6 px above the pointer's line, not above the whole link.
    const low = [line(900, 560), line(40, 580)];
    expect(placeCard(low, { left: 40, top: 560, bottom: 600 }, 590, W, H)).toEqual({ left: 40, bottom: H - 580 + 6 });
  });
});

describe("hoverLinkAt", () => {
  document.body.innerHTML = `
    <div class="tq-block"><p><a id="web" href="https://a.example/"><code id="inner">a</code></a>
      <a id="mail" href="mailto:a@example.com">m</a> <a id="local" href="#fn1">f</a> <a id="plain" href="HTTP://b.example">b</a></p></div>
    <div class="tq-block tq-edit"><a id="editing" href="https://c.example/">c</a></div>
    <div class="tq-block"><p><a id="embed" class="tq-embed" href="https://d.example/">d</a></p></div>
    <div><a id="outside" href="https://e.example/">e</a></div>
    <div class="tq-block"><svg><a id="svg" href="https://f.example/"><text>f</text></a></svg></div>`;
  const at = (id: string) => hoverLinkAt(document.getElementById(id));

  it("finds web links of rendered blocks from the link or anything inside it", () => {
    expect(at("web")?.id).toBe("web");
    expect(at("inner")?.id).toBe("web");
    expect(at("plain")?.href).toBe("http://b.example/");
  });

  it.each(["mail", "local", "editing", "embed", "outside", "svg"])("gives %s no card", (id) => {
    expect(at(id)).toBeNull();
  });

  it("ignores targets that are not elements", () => {
    expect(hoverLinkAt(null)).toBeNull();
    expect(hoverLinkAt(document.createTextNode("x"))).toBeNull();
  });
});
