// The page setup of PDF output: one record kept whole in local storage,
// read by each screen when it mounts and written on every change.

export type PresetId = "report" | "brief" | "audit" | "plain";
export type PaperId = "a4" | "letter";
export type MarginId = "narrow" | "normal" | "wide";
export type TableMode = "normal" | "compact" | "fit";

export interface PdfSettings {
  preset: PresetId;
  paper: PaperId;
  landscape: boolean;
  margin: MarginId;
  tables: TableMode;
  pageNumbers: boolean;
  header: boolean;
}

export const PDF_SETTINGS_KEY = "pdf-settings";

export const PDF_DEFAULTS: Readonly<PdfSettings> = Object.freeze({
  preset: "report",
  paper: "a4",
  landscape: false,
  margin: "normal",
  tables: "normal",
  pageNumbers: true,
  header: true,
});

/** The fields a preset sets besides its id; paper and page numbers stay the user's. */
export type PresetApply = Pick<PdfSettings, "landscape" | "margin" | "tables" | "header">;

export interface PdfPreset {
  id: PresetId;
  name: string;
  hint: string;
  apply: Readonly<PresetApply>;
}

export const PDF_PRESETS: readonly PdfPreset[] = Object.freeze([
  {
    id: "report",
    name: "Client report",
    hint: "Clear headings, blue accents, room to breathe",
    apply: { landscape: false, margin: "normal", tables: "normal", header: true },
  },
  {
    id: "brief",
    name: "Research brief",
    hint: "Serif text, justified, compact footnotes",
    apply: { landscape: false, margin: "wide", tables: "normal", header: false },
  },
  {
    id: "audit",
    name: "SEO audit",
    hint: "Landscape, dense tables fitted to the page",
    apply: { landscape: true, margin: "narrow", tables: "fit", header: true },
  },
  {
    id: "plain",
    name: "Plain",
    hint: "The document as it looks on screen",
    apply: { landscape: false, margin: "normal", tables: "normal", header: false },
  },
] satisfies PdfPreset[]);

export interface PaperSize {
  name: string;
  /** Points (1/72 inch). */
  width: number;
  height: number;
}

export const PAPER_SIZES: Readonly<Record<PaperId, PaperSize>> = Object.freeze({
  a4: { name: "A4", width: 595.28, height: 841.89 },
  letter: { name: "Letter", width: 612, height: 792 },
});

/** Points, the same on all four sides. */
export const PAGE_MARGINS: Readonly<Record<MarginId, number>> = Object.freeze({
  narrow: 36,
  normal: 54,
  wide: 72,
});

/** The patch that choosing a preset makes: its id and its apply set. */
export function presetPatch(id: PresetId): Partial<PdfSettings> {
  const preset = PDF_PRESETS.find((p) => p.id === id);
  return preset ? { preset: preset.id, ...preset.apply } : {};
}

/** Settings with a preset chosen; paper and page numbers are kept. */
export function applyPreset(settings: PdfSettings, id: PresetId): PdfSettings {
  return { ...settings, ...presetPatch(id) };
}

// A value outside its set would make the geometry or the stylesheet nonsense
// (an unknown paper has no size), so such a key falls back to its default.
const allowed: { [K in keyof PdfSettings]: (v: unknown) => v is PdfSettings[K] } = {
  preset: (v): v is PresetId => PDF_PRESETS.some((p) => p.id === v),
  paper: (v): v is PaperId => typeof v === "string" && Object.prototype.hasOwnProperty.call(PAPER_SIZES, v),
  landscape: (v): v is boolean => typeof v === "boolean",
  margin: (v): v is MarginId => typeof v === "string" && Object.prototype.hasOwnProperty.call(PAGE_MARGINS, v),
  tables: (v): v is TableMode => v === "normal" || v === "compact" || v === "fit",
  pageNumbers: (v): v is boolean => typeof v === "boolean",
  header: (v): v is boolean => typeof v === "boolean",
};

/** The defaults overlaid key by key with a parsed record; unknown keys and values are dropped. */
export function mergePdfSettings(stored: unknown): PdfSettings {
  const out: PdfSettings = { ...PDF_DEFAULTS };
  if (stored === null || typeof stored !== "object" || Array.isArray(stored)) return out;
  const record = stored as Record<string, unknown>;
  for (const key of Object.keys(allowed) as (keyof PdfSettings)[]) {
    const value = record[key];
    if (allowed[key](value)) (out as Record<keyof PdfSettings, unknown>)[key] = value;
  }
  return out;
}

function storage(): Storage | null {
  try {
    return typeof globalThis.localStorage === "undefined" ? null : globalThis.localStorage;
  } catch {
    return null; // some browsers throw on access when storage is disabled
  }
}

export function loadPdfSettings(): PdfSettings {
  try {
    const text = storage()?.getItem(PDF_SETTINGS_KEY);
    if (text == null) return { ...PDF_DEFAULTS };
    return mergePdfSettings(JSON.parse(text));
  } catch {
    return { ...PDF_DEFAULTS };
  }
}

export function savePdfSettings(settings: PdfSettings): void {
  try {
    storage()?.setItem(PDF_SETTINGS_KEY, JSON.stringify(settings));
  } catch {
    // A full or disabled storage only costs the setup its persistence.
  }
}

/**
 * Stores a change of some keys over the record as it is stored now (not a
 * copy read earlier), so another window's change to other keys stays.
 * Answers the record stored.
 */
export function updatePdfSettings(patch: Partial<PdfSettings>): PdfSettings {
  const next = mergePdfSettings({ ...loadPdfSettings(), ...patch });
  savePdfSettings(next);
  return next;
}
