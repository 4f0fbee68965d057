// The page's preferences record and the light/dark appearance.
//
// One record, merged over the defaults, read from local storage once per page
// and written back whole on every change. Values are never validated on read:
// each reader treats values it does not know as its default.
import { useSyncExternalStore } from "react";

export interface ReadingSettings {
  typeface: string;
  size: string;
  measure: string;
  chapters: string;
  menu: string;
  hints: boolean;
  previews: boolean;
  focus: boolean;
  typewriter: boolean;
  readonly: boolean;
  toolbar: boolean;
  sidebar: boolean;
  zoom: number;
  fontPx: number | null;
  docTheme: string;
  docThemeDark: string;
  separateDarkTheme: boolean;
  customCss: string;
  wordCount: boolean;
  readingSpeed: number;
  autoPairBrackets: boolean;
  autoPairMarkdown: boolean;
  emojiAutocomplete: boolean;
  sourceOnFocus: boolean;
  copyMarkdownAsPlain: boolean;
  lineWiseCopy: boolean;
  spellcheck: boolean;
  smart: string;
  smartQuotes: boolean;
  smartDashes: boolean;
  strict: boolean;
  headingStyle: string;
  bulletMarker: string;
  orderedOnes: boolean;
  autoLinks: boolean;
  inlineMath: boolean;
  highlight: boolean;
  superscript: boolean;
  subscript: boolean;
  diagrams: boolean;
  mathNumbering: string;
  codeLineNumbers: boolean;
  codeWrap: boolean;
  codeIndent: number;
  codeLanguage: string;
  indentFirstLine: boolean;
  visibleBr: boolean;
  preserveLineBreaks: boolean;
  exportPreserveLineBreaks: boolean;
  imageAction: string;
  imageFolder: string;
  imageApplyLocal: boolean;
  imageApplyOnline: boolean;
  imageRelative: boolean;
  imageDotSlash: boolean;
  imageEscape: boolean;
  autoSave: boolean;
  saveOnSwitch: boolean;
  recordRecent: boolean;
  finalNewline: boolean;
  lineEnding: string;
  dropFolder: string;
  dropMarkdown: string;
  dropImportable: string;
  showHiddenFiles: boolean;
  fileFilter: string;
}

/** The built-in defaults, in the order the record is stored. */
export const defaultSettings: Readonly<ReadingSettings> = Object.freeze({
  typeface: "sans",
  size: "m",
  measure: "medium",
  chapters: "hover",
  menu: "hover",
  hints: true,
  previews: true,
  focus: false,
  typewriter: false,
  readonly: false,
  toolbar: false,
  sidebar: false,
  zoom: 1,
  fontPx: null,
  docTheme: "default",
  docThemeDark: "night",
  separateDarkTheme: false,
  customCss: "",
  wordCount: false,
  readingSpeed: 382,
  autoPairBrackets: true,
  autoPairMarkdown: false,
  emojiAutocomplete: true,
  sourceOnFocus: false,
  copyMarkdownAsPlain: false,
  lineWiseCopy: false,
  spellcheck: true,
  smart: "off",
  smartQuotes: true,
  smartDashes: true,
  strict: true,
  headingStyle: "atx",
  bulletMarker: "-",
  orderedOnes: false,
  autoLinks: true,
  inlineMath: true,
  highlight: true,
  superscript: false,
  subscript: false,
  diagrams: true,
  mathNumbering: "none",
  codeLineNumbers: false,
  codeWrap: true,
  codeIndent: 2,
  codeLanguage: "",
  indentFirstLine: false,
  visibleBr: false,
  preserveLineBreaks: false,
  exportPreserveLineBreaks: false,
  imageAction: "none",
  imageFolder: "./assets",
  imageApplyLocal: true,
  imageApplyOnline: false,
  imageRelative: true,
  imageDotSlash: false,
  imageEscape: false,
  autoSave: false,
  saveOnSwitch: false,
  recordRecent: true,
  finalNewline: false,
  lineEnding: "lf",
  dropFolder: "open",
  dropMarkdown: "open",
  dropImportable: "import",
  showHiddenFiles: false,
  fileFilter: "supported",
});

/** Text size in CSS pixels per `size` value. */
export const textSizePx: Readonly<Record<string, number>> = Object.freeze({ s: 15, m: 17, l: 19, xl: 21 });
/** Line width in multiples of the text size per `measure` value. */
export const measureEms: Readonly<Record<string, number>> = Object.freeze({ narrow: 33, medium: 38, wide: 46 });

export const READING_KEY = "reading";
export const THEME_KEY = "theme";
export const REMOTE_IMAGES_KEY = "remote-images";

export type ThemeChoice = "light" | "dark" | "system";
export type Tone = "light" | "dark";

type Listener = () => void;

let cached: ReadingSettings | null = null;
const settingsListeners = new Set<Listener>();
let tone: Tone = "light";
const themeListeners = new Set<Listener>();

function storage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

function readStored(): ReadingSettings {
  const store = storage();
  if (!store) return defaultSettings as ReadingSettings;
  try {
    const raw = store.getItem(READING_KEY);
    if (raw === null) return { ...defaultSettings };
    const parsed: unknown = JSON.parse(raw);
    if (!parsed || typeof parsed !== "object" || Array.isArray(parsed)) {
      return defaultSettings as ReadingSettings;
    }
    return { ...defaultSettings, ...(parsed as Partial<ReadingSettings>) };
  } catch {
    return defaultSettings as ReadingSettings;
  }
}

/** The current preferences (read from storage on the first call). */
export function getSettings(): ReadingSettings {
  if (!cached) cached = readStored();
  return cached;
}

// Keys this page changed that storage has not taken yet (it refused the
// write): they stay the truth for this page and go with the next write.
let unstored: Partial<ReadingSettings> = {};
const writeErrorListeners = new Set<Listener>();

/**
 * Replaces some keys, tells the subscribers, then stores the whole record.
 * The stored record is read first, so a key another window changed since
 * this page last looked is kept, not undone with this page's older copy;
 * keys of this page that storage refused earlier are laid over it again.
 */
export function updateSettings(patch: Partial<ReadingSettings>): void {
  const base = storage() ? { ...readStored(), ...unstored } : getSettings();
  const next: ReadingSettings = { ...base, ...patch };
  cached = next;
  unstored = { ...unstored, ...patch };
  for (const listener of [...settingsListeners]) listener();
  try {
    const store = storage();
    if (!store) return;
    store.setItem(READING_KEY, JSON.stringify(next));
    unstored = {};
  } catch {
    // Storage full or denied: the change holds for this page, and is said.
    for (const listener of [...writeErrorListeners]) listener();
  }
}

/** Called each time storage refuses the preferences. */
export function subscribeSettingsWriteError(listener: Listener): () => void {
  writeErrorListeners.add(listener);
  return () => {
    writeErrorListeners.delete(listener);
  };
}

// Another window of the same origin stored new preferences: take them.
let followingStorage = false;
function followStorage(): void {
  if (followingStorage || typeof window === "undefined") return;
  followingStorage = true;
  window.addEventListener("storage", (event) => {
    if (event.key !== READING_KEY && event.key !== null) return;
    cached = { ...readStored(), ...unstored };
    for (const listener of [...settingsListeners]) listener();
  });
}

export function subscribeSettings(listener: Listener): () => void {
  followStorage();
  settingsListeners.add(listener);
  return () => {
    settingsListeners.delete(listener);
  };
}

function serverSettings(): ReadingSettings {
  return defaultSettings as ReadingSettings;
}

export function useSettings(): ReadingSettings {
  return useSyncExternalStore(subscribeSettings, getSettings, serverSettings);
}

/** Whether newly opened documents may load remote images. Off unless stored as "1". */
export function remoteImagesDefault(): boolean {
  try {
    return storage()?.getItem(REMOTE_IMAGES_KEY) === "1";
  } catch {
    return false;
  }
}

export function setRemoteImagesDefault(on: boolean): void {
  try {
    storage()?.setItem(REMOTE_IMAGES_KEY, on ? "1" : "0");
  } catch {
    // ignored: the default simply stays as it was
  }
}

// ---------------------------------------------------------------------------
// Appearance

export function themeChoice(): ThemeChoice {
  try {
    const value = storage()?.getItem(THEME_KEY);
    return value === "light" || value === "dark" ? value : "system";
  } catch {
    return "system";
  }
}

function systemPrefersDark(): boolean {
  try {
    return typeof window !== "undefined" && typeof window.matchMedia === "function"
      && window.matchMedia("(prefers-color-scheme: dark)").matches;
  } catch {
    return false;
  }
}

/** The tone a choice gives on this system. */
export function toneFor(choice: ThemeChoice, systemDark: boolean = systemPrefersDark()): Tone {
  return choice === "dark" || (choice === "system" && systemDark) ? "dark" : "light";
}

/** The document theme id in force for a tone. */
export function documentThemeFor(settings: ReadingSettings, forTone: Tone): string {
  return settings.separateDarkTheme && forTone === "dark" ? settings.docThemeDark : settings.docTheme;
}

/** Dark when the tone is dark or the document theme is the always-dark Night theme. */
export function effectiveThemeFor(settings: ReadingSettings, forTone: Tone): Tone {
  return forTone === "dark" || documentThemeFor(settings, forTone) === "night" ? "dark" : "light";
}

/** The window appearance to ask the host for: none follows the system. */
export function windowAppearanceFor(choice: ThemeChoice, effective: Tone): Tone | null {
  return choice === "system" ? null : effective;
}

type AppearanceSetter = (appearance: Tone | null) => void;

// The rendering layer knows nothing of the host: the shell hands in how the
// window appearance reaches it when it starts (`setAppearanceSetter`).
let appearanceSetter: AppearanceSetter = () => undefined;

/** Replaces how the window appearance reaches the host (tests, embedded editors). */
export function setAppearanceSetter(setter: AppearanceSetter): void {
  appearanceSetter = setter;
}

/** Computes tone and effective theme, marks the root element, tells the host and subscribers. */
export function applyTheme(choice: ThemeChoice = themeChoice()): void {
  tone = toneFor(choice);
  const effective = effectiveThemeFor(getSettings(), tone);
  if (typeof document !== "undefined") {
    document.documentElement.setAttribute("data-theme", effective);
  }
  appearanceSetter(windowAppearanceFor(choice, effective));
  for (const listener of [...themeListeners]) listener();
}

export function chooseTheme(choice: ThemeChoice): void {
  try {
    storage()?.setItem(THEME_KEY, choice);
  } catch {
    // applied all the same
  }
  applyTheme(choice);
}

/**
 * Sets the document theme the way the "theme-" commands do: the dark-tone
 * theme while the tone is dark and a separate dark theme is on, else the main one.
 */
export function setDocumentTheme(id: string): void {
  const settings = getSettings();
  if (settings.separateDarkTheme && tone === "dark") updateSettings({ docThemeDark: id });
  else updateSettings({ docTheme: id });
}

/** The tone from the last `applyTheme`. */
export function appTone(): Tone {
  return tone;
}

export function effectiveTheme(): Tone {
  if (typeof document === "undefined") return "light";
  return document.documentElement.getAttribute("data-theme") === "dark" ? "dark" : "light";
}

export function subscribeTheme(listener: Listener): () => void {
  themeListeners.add(listener);
  return () => {
    themeListeners.delete(listener);
  };
}

export function useEffectiveTheme(): Tone {
  return useSyncExternalStore(subscribeTheme, effectiveTheme, () => "light" as Tone);
}

function subscribeBoth(listener: Listener): () => void {
  const a = subscribeSettings(listener);
  const b = subscribeTheme(listener);
  return () => {
    a();
    b();
  };
}

function currentDocumentTheme(): string {
  return documentThemeFor(getSettings(), tone);
}

/** The document theme id for the current preferences and tone. */
export function useDocumentTheme(): string {
  return useSyncExternalStore(subscribeBoth, currentDocumentTheme, () => defaultSettings.docTheme);
}

/** Forgets the cached record and tone; for tests that swap the storage. */
export function resetReadingState(): void {
  cached = null;
  unstored = {};
  tone = "light";
  settingsListeners.clear();
  themeListeners.clear();
}
