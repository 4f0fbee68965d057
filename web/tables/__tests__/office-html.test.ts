// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { monoFontStack, officeTableHtml } from "../office-html";

describe("officeTableHtml", () => {
  it("unwraps the table box, keeps only office attributes and styles cells, code and math", () => {
    const html =
      '<div class="md-table"><table id="t" class="x"><thead><tr><th style="text-align:center" data-line="3">H</th></tr></thead>' +
      '<tbody><tr><td colspan="2" onclick="x()"><code class="c">a|b</code> <span class="katex"><math><annotation encoding="application/x-tex">x^2</annotation></math>x2</span>' +
      '<button>tool</button><span class="md-blocked" data-blocked="remote" data-src="https://e.test/p.png" data-alt="pic"></span>' +
      '<span class="md-blocked" data-blocked="missing" data-alt="gone"></span></td></tr></tbody></table></div>';
    const out = officeTableHtml(html);
    expect(out.startsWith('<table style="border-collapse:collapse" border="1" cellspacing="0" cellpadding="6">')).toBe(true);
    expect(out).toContain('<th style="border:1px solid #a8a8a8;padding:6px 10px;text-align:center;vertical-align:top">H</th>');
    expect(out).toContain('colspan="2" style="border:1px solid #a8a8a8;padding:6px 10px;text-align:left;vertical-align:top"');
    expect(out).toContain(`<code style="font-family:${monoFontStack}">a|b</code>`);
    expect(out).toContain(">x^2</code>");
    expect(out).toContain('<img src="https://e.test/p.png" alt="pic">');
    expect(out).toContain("gone");
    expect(out).not.toMatch(/onclick|class=|data-line|<button|md-table|id="t"/);
  });

  it("answers nothing for nothing", () => {
    expect(officeTableHtml("")).toBe("");
  });
});
