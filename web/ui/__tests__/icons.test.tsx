import { describe, expect, it } from "vitest";
import { renderToStaticMarkup } from "react-dom/server";
import { icons, iconNames, makeIcon } from "../icons";
import { BrandLockup, BrandMark } from "../brand";

describe("icons", () => {
  it("has the 82 icons, each named and marked with its motion", () => {
    expect(iconNames).toHaveLength(82);
    for (const name of iconNames) {
      const Icon = icons[name];
      const html = renderToStaticMarkup(<Icon />);
      expect(html).toContain(`data-icon="${name}"`);
      expect(html).toContain('aria-hidden="true"');
      expect(icons[name].displayName).toBe(`Icon(${name})`);
    }
  });

  it("groups bulk and ink, wraps the moving part, and gives drawn strokes a unit length", () => {
    const Check = makeIcon("check", "draw", [], [{ move: "tqi-move", d: ["M5 12l4 4L19 7"] }]);
    const html = renderToStaticMarkup(<Check className="big" />);
    expect(html).toContain('class="tqi big"');
    expect(html).toContain('data-motion="draw"');
    expect(html).toContain('<g class="tqi-move"><path d="M5 12l4 4L19 7" pathLength="1"></path></g>');
    expect(html).not.toContain("tqi-bulk");
    const Minus = makeIcon("minus", null, ["M1 1h2"], ["M5 12h14"]);
    const still = renderToStaticMarkup(<Minus />);
    expect(still).not.toContain("data-motion");
    expect(still).toContain('class="tqi-bulk" fill="currentColor" opacity="0.4"');
  });
});

describe("brand", () => {
  it("draws the mark at the asked size and the lockup with its tail unless short", () => {
    expect(renderToStaticMarkup(<BrandMark size={40} />)).toContain('width="40" height="40"');
    const full = renderToStaticMarkup(<BrandLockup tone="light" size={26} />);
    expect(full).toContain("font-size:16px");
    expect(full).toContain("color:#ffffff");
    expect(full).toContain('<span class="pl-lockup-name">Tolvane</span>');
    expect(full).toContain("pl-lockup-tail");
    expect(renderToStaticMarkup(<BrandLockup short />)).not.toContain("pl-lockup-tail");
  });
});
