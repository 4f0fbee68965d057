// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { loadPdfSettings, presetPatch, savePdfSettings, updatePdfSettings, PDF_DEFAULTS } from "@/pdf/settings";
import { clearHint, clearQuestion } from "../SettingsPage";

describe("PDF defaults", () => {
  beforeEach(() => localStorage.clear());

  it("a change is stored over the record as stored now, keeping another window's keys", () => {
    const mine = loadPdfSettings(); // read when the page opened
    savePdfSettings({ ...mine, paper: "letter" }); // another window since then
    const stored = updatePdfSettings({ pageNumbers: false });
    expect(stored).toMatchObject({ paper: "letter", pageNumbers: false });
    expect(loadPdfSettings()).toEqual(stored);
  });

  it("the landscape preset stores landscape with it; paper afterwards keeps the preset", () => {
    updatePdfSettings(presetPatch("audit"));
    expect(loadPdfSettings()).toMatchObject({ preset: "audit", landscape: true, margin: "narrow", tables: "fit" });
    updatePdfSettings({ paper: "letter" });
    expect(loadPdfSettings()).toEqual({ ...PDF_DEFAULTS, ...presetPatch("audit"), paper: "letter" });
  });
});

describe("clearing the library", () => {
  it.each([
    [3, 2, "3 documents listed, 2 drafts stored only here. Files on disk are never deleted.", "2 drafts exist only"],
    [1, 1, "1 document listed, 1 draft stored only here. Files on disk are never deleted.", "1 draft exists only"],
    [1200, 0, "1,200 documents listed, 0 drafts stored only here. Files on disk are never deleted.", "0 drafts exist only"],
  ])("%i entries, %i drafts", (total, drafts, hint, question) => {
    expect(clearHint(total, drafts, "en-US")).toBe(hint);
    expect(clearQuestion(drafts, "en-US").startsWith(question)).toBe(true);
  });
});
