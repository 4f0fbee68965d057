import { describe, expect, it } from "vitest";
import { documentCss, documentDarkCss, documentHeadCss, documentThemeCss, documentThemes, themeSelector } from "../document-css";

/** The argument of every :has() in a stylesheet. */
function hasArguments(css: string): string[] {
  const found: string[] = [];
  for (let at = css.indexOf(":has("); at >= 0; at = css.indexOf(":has(", at + 1)) {
    let depth = 1;
    let end = at + 5;
    for (; end < css.length && depth > 0; end++) {
      if (css[end] === "(") depth++;
      else if (css[end] === ")") depth--;
    }
    found.push(css.slice(at + 5, end - 1));
  }
  return found;
}

/** Whether a relative selector reaches past the anchor's children or next siblings. */
function reachesDeep(argument: string): boolean {
  const relative = argument.trim().replace(/\s*,\s*/g, ",");
  if (!/^[>+~]/.test(relative)) return true;
  return /[\s>+~]/.test(relative.slice(1).trim());
}

describe("document stylesheet", () => {
  it("lists the seven themes in order", () => {
    expect(documentThemes.map((t) => t.label)).toEqual(["Default", "GitHub", "Gothic", "Newsprint", "Night", "Pixyll", "Whitey"]);
  });

  it("scopes themes by the prefix form; Night never reaches print", () => {
    expect(themeSelector("github")).toBe(":is(:where(.md-theme-github) .md-doc:not(.md-print), .md-doc.md-theme-github)");
    expect(themeSelector("night")).toBe(
      ":root :is(:where(.md-theme-night) .md-doc:not(.md-print), .md-doc.md-theme-night:not(.md-print))",
    );
  });

  it("keeps the exported stylesheet free of dark and theme rules, so exports stay light Default", () => {
    expect(documentCss).not.toMatch(/data-theme|md-theme-/);
    expect(documentDarkCss.indexOf("md-theme-night")).toBeGreaterThan(documentDarkCss.indexOf('[data-theme="dark"]'));
    expect(documentHeadCss.startsWith(documentCss)).toBe(true);
  });

  it("never has a :has() that looks past the children, which WebKit matches again over the whole page on every change", () => {
    const sheets = [documentCss, documentDarkCss, documentHeadCss, documentThemeCss];
    const deep = sheets.flatMap(hasArguments).filter(reachesDeep);
    expect(deep).toEqual([]);
    expect(sheets.flatMap(hasArguments).length).toBeGreaterThan(0);
    expect(reachesDeep("> :is(.md-doc.a, :where(.a) .md-doc)")).toBe(true);
    expect(reachesDeep(".md-doc")).toBe(true);
    expect(reachesDeep("> .md-doc.a:not(.md-print)")).toBe(false);
    expect(reachesDeep("+ p:empty:last-child")).toBe(false);
  });

  it("closes every rule it opens", () => {
    const opens = (documentHeadCss.match(/{/g) ?? []).length;
    expect((documentHeadCss.match(/}/g) ?? []).length).toBe(opens);
  });
});
