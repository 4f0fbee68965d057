import { afterEach, describe, expect, it, vi } from "vitest";
import {
  PDF_DEFAULTS,
  PDF_PRESETS,
  applyPreset,
  loadPdfSettings,
  savePdfSettings,
  type PdfSettings,
} from "../settings";
import { pageGeometryFor } from "../geometry";

class MemoryStorage {
  data = new Map<string, string>();
  getItem(key: string) {
    return this.data.has(key) ? this.data.get(key)! : null;
  }
  setItem(key: string, value: string) {
    this.data.set(key, value);
  }
}

afterEach(() => vi.unstubAllGlobals());

describe("stored page setup", () => {
  it.each<[string, string | null, Partial<PdfSettings>]>([
    ["absent key", null, {}],
    ["one stored key", '{"paper":"letter"}', { paper: "letter" }],
    ["text that is not JSON", "{paper:", {}],
    ["JSON that is not an object", "[1,2]", {}],
    ["null", "null", {}],
    ["values outside their sets fall back per key", '{"paper":"a3","margin":"wide","landscape":"yes","tables":"fit"}', { margin: "wide", tables: "fit" }],
    ["unknown keys are dropped", '{"header":false,"zoom":2}', { header: false }],
  ])("%s", (_name, stored, expected) => {
    const storage = new MemoryStorage();
    if (stored !== null) storage.setItem("pdf-settings", stored);
    vi.stubGlobal("localStorage", storage);
    expect(loadPdfSettings()).toEqual({ ...PDF_DEFAULTS, ...expected });
  });

  it("round-trips the whole record and never throws when storage fails", () => {
    const storage = new MemoryStorage();
    vi.stubGlobal("localStorage", storage);
    const settings: PdfSettings = { ...PDF_DEFAULTS, paper: "letter", landscape: true, pageNumbers: false };
    savePdfSettings(settings);
    expect(JSON.parse(storage.getItem("pdf-settings")!)).toEqual(settings);
    expect(loadPdfSettings()).toEqual(settings);

    vi.stubGlobal("localStorage", {
      getItem() {
        throw new Error("denied");
      },
      setItem() {
        throw new Error("quota");
      },
    });
    expect(() => savePdfSettings(settings)).not.toThrow();
    expect(loadPdfSettings()).toEqual(PDF_DEFAULTS);
  });

  it("with no storage at all the defaults are used, and a loaded record is a copy", () => {
    vi.stubGlobal("localStorage", undefined);
    const a = loadPdfSettings();
    a.paper = "letter";
    expect(loadPdfSettings()).toEqual(PDF_DEFAULTS);
  });
});

describe("presets", () => {
  it("are listed in order with their texts", () => {
    expect(PDF_PRESETS.map((p) => [p.id, p.name, p.hint])).toEqual([
      ["report", "Client report", "Clear headings, blue accents, room to breathe"],
      ["brief", "Research brief", "Serif text, justified, compact footnotes"],
      ["audit", "SEO audit", "Landscape, dense tables fitted to the page"],
      ["plain", "Plain", "The document as it looks on screen"],
    ]);
  });

  it("set their apply set and keep paper and page numbers", () => {
    const mine: PdfSettings = { ...PDF_DEFAULTS, paper: "letter", pageNumbers: false };
    expect(applyPreset(mine, "audit")).toEqual({
      preset: "audit", paper: "letter", landscape: true, margin: "narrow", tables: "fit", pageNumbers: false, header: true,
    });
    expect(applyPreset(mine, "brief")).toMatchObject({ preset: "brief", landscape: false, margin: "wide", tables: "normal", header: false });
    expect(applyPreset(applyPreset(mine, "audit"), "report")).toEqual({ ...mine, preset: "report" });
  });
});

describe("page geometry", () => {
  it.each<[string, Partial<PdfSettings>, number[]]>([
    // widthPt, heightPt, marginPt, widthPx, heightPx, contentWidthPx, contentHeightPx
    ["A4 portrait, normal", {}, [595.28, 841.89, 54, 793.7067, 1122.52, 649.7067, 978.52]],
    ["A4 landscape, narrow", { landscape: true, margin: "narrow" }, [841.89, 595.28, 36, 1122.52, 793.7067, 1026.52, 697.7067]],
    ["Letter portrait, wide", { paper: "letter", margin: "wide" }, [612, 792, 72, 816, 1056, 624, 864]],
    ["Letter landscape, narrow", { paper: "letter", landscape: true, margin: "narrow" }, [792, 612, 36, 1056, 816, 960, 720]],
  ])("%s", (_name, patch, expected) => {
    const g = pageGeometryFor({ ...PDF_DEFAULTS, ...patch });
    const actual = [g.widthPt, g.heightPt, g.marginPt, g.widthPx, g.heightPx, g.contentWidthPx, g.contentHeightPx];
    actual.forEach((value, i) => expect(value).toBeCloseTo(expected[i], 3));
    expect(Object.keys(g)).toEqual(["widthPt", "heightPt", "marginPt", "widthPx", "heightPx", "contentWidthPx", "contentHeightPx"]);
  });

  it("keeps fractions", () => {
    expect(pageGeometryFor(PDF_DEFAULTS).widthPx).toBe((595.28 * 96) / 72);
  });
});
