// @vitest-environment jsdom
// Local pictures in copies and exports: SVG files are recognised and cleaned,
// and no address of this run's local files survives into what leaves.
import { describe, expect, it } from "vitest";
import { dropAssetAddresses } from "@/core/asset-addresses";
import { cleanSvgMarkup, svgDataUrl, svgText } from "../rich/svg-image";

const bytes = (text: string) => new TextEncoder().encode(text);
const TOKENED = "tolvane-asset://localhost/%2Fhome%2Fann%2Fa.png?t=0123456789abcdef0123456789abcdef";

describe("local SVG pictures", () => {
  it.each([
    ["a bare drawing", '<svg viewBox="0 0 1 1"></svg>', true],
    ["a declaration, a comment and a doctype first", '\uFEFF<?xml version="1.0"?>\n<!-- made by hand -->\n<!DOCTYPE svg>\n<svg/>', true],
    ["an HTML page", "<!doctype html><html><svg></svg></html>", false],
    ["a PNG", "\x89PNG\r\n", false],
    ["an unclosed comment", "<!-- <svg>", false],
  ])("%s", (_name, text, isSvg) => {
    expect(svgText(bytes(text)) !== null).toBe(isSvg);
  });

  it("keeps the drawing, drops scripts, handlers and outside references, and names the namespace", () => {
    const markup = cleanSvgMarkup(
      bytes('<svg width="4" height="2" onload="alert(1)"><script>alert(2)</script><image href="https://x.example/a.png"/><rect width="4" height="2" fill="#0a7"/></svg>'),
    )!;
    expect(markup).toMatch(/^<svg xmlns="http:\/\/www.w3.org\/2000\/svg"/);
    expect(markup).toContain("<rect");
    expect(markup).not.toMatch(/script|onload|x\.example/);
    const url = svgDataUrl(bytes("<svg><rect/></svg>"))!;
    expect(url.startsWith("data:image/svg+xml;base64,")).toBe(true);
    expect(atob(url.slice(url.indexOf(",") + 1))).toContain("<rect");
  });
});

describe("addresses of this run's local files", () => {
  it("leave nothing behind: an image falls back to the document's own reference, anything else loses the attribute", () => {
    const root = document.createElement("div");
    root.innerHTML =
      `<p><img src="${TOKENED}" data-src="pics/a.png" alt="a"><img src="${TOKENED}" alt="b">` +
      `<video src="${TOKENED}" poster="${TOKENED}"></video><a href="${TOKENED}">x</a><img src="data:image/png;base64,AA" alt="c"></p>`;
    dropAssetAddresses(root);
    expect(root.innerHTML).not.toMatch(/tolvane-asset|t=0123/);
    const imgs = root.querySelectorAll("img");
    expect(imgs[0].getAttribute("src")).toBe("pics/a.png");
    expect(imgs[1].hasAttribute("src")).toBe(false);
    expect(imgs[2].getAttribute("src")).toBe("data:image/png;base64,AA");
  });
});
