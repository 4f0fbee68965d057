import { describe, expect, it } from "vitest";
import { documentCss, documentDarkCss, documentHeadCss, documentThemes, themeSelector } from "../document-css";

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

  it("closes every rule it opens", () => {
    const opens = (documentHeadCss.match(/{/g) ?? []).length;
    expect((documentHeadCss.match(/}/g) ?? []).length).toBe(opens);
  });
});
