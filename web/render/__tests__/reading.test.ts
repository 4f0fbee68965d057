// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  appTone,
  applyTheme,
  chooseTheme,
  defaultSettings,
  documentThemeFor,
  effectiveTheme,
  getSettings,
  measureEms,
  remoteImagesDefault,
  resetReadingState,
  setAppearanceSetter,
  setDocumentTheme,
  setRemoteImagesDefault,
  subscribeSettings,
  subscribeSettingsWriteError,
  subscribeTheme,
  textSizePx,
  themeChoice,
  updateSettings,
} from "@/render/reading";

let appearance: Array<string | null>;

function systemScheme(dark: boolean) {
  vi.stubGlobal("matchMedia", (query: string) => ({ matches: dark && query === "(prefers-color-scheme: dark)" }));
}

beforeEach(() => {
  localStorage.clear();
  resetReadingState();
  appearance = [];
  setAppearanceSetter((value) => appearance.push(value));
  systemScheme(false);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("preferences record", () => {
  it("has 66 keys with the documented defaults", () => {
    const keys = Object.keys(defaultSettings);
    expect(keys).toHaveLength(66);
    expect(keys.slice(0, 3)).toEqual(["typeface", "size", "measure"]);
    expect(keys.slice(-3)).toEqual(["dropImportable", "showHiddenFiles", "fileFilter"]);
    expect(defaultSettings).toMatchObject({ fontPx: null, readingSpeed: 382, strict: true, diagrams: true, smart: "off" });
    expect(textSizePx).toEqual({ s: 15, m: 17, l: 19, xl: 21 });
    expect(measureEms).toEqual({ narrow: 33, medium: 38, wide: 46 });
  });

  it("serves the defaults when nothing is stored and writes all 66 keys on the first change", () => {
    expect(getSettings()).toEqual(defaultSettings);
    updateSettings({ focus: true });
    const stored = JSON.parse(localStorage.getItem("reading") as string);
    expect(Object.keys(stored)).toEqual(Object.keys(defaultSettings));
    expect(stored.focus).toBe(true);
  });

  it("lays a partial stored record over the defaults and keeps unknown keys", () => {
    localStorage.setItem("reading", JSON.stringify({ size: "xl", legacy: 1 }));
    expect(getSettings()).toMatchObject({ size: "xl", measure: "medium" });
    updateSettings({ hints: false });
    expect(JSON.parse(localStorage.getItem("reading") as string)).toMatchObject({ size: "xl", legacy: 1, hints: false });
  });

  it.each(["{not json", "[1,2]", "42", "null"])("gives the defaults for the stored text %j and overwrites it on change", (raw) => {
    localStorage.setItem("reading", raw);
    expect(getSettings()).toEqual(defaultSettings);
    updateSettings({ size: "l" });
    expect(Object.keys(JSON.parse(localStorage.getItem("reading") as string))).toHaveLength(66);
  });

  it("reads storage once and tells subscribers before writing", () => {
    const getItem = vi.spyOn(Storage.prototype, "getItem");
    getSettings();
    getSettings();
    expect(getItem.mock.calls.filter(([key]) => key === "reading")).toHaveLength(1);

    const order: string[] = [];
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      order.push("write");
    });
    const unsubscribe = subscribeSettings(() => order.push(`listener:${getSettings().size}`));
    updateSettings({ size: "s" });
    expect(order).toEqual(["listener:s", "write"]);
    unsubscribe();
    updateSettings({ size: "m" });
    expect(order).toHaveLength(3);
    expect(setItem).toHaveBeenCalledTimes(2);
  });

  it("keeps a change in force when storage cannot be written", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("QuotaExceededError");
    });
    expect(() => updateSettings({ toolbar: true })).not.toThrow();
    expect(getSettings().toolbar).toBe(true);
  });

  it("a refused write is said and never undone by the next change; the next write that works stores both", () => {
    const refused = vi.fn();
    const stop = subscribeSettingsWriteError(refused);
    const unsubscribe = subscribeSettings(() => undefined); // follows other windows' writes
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    updateSettings({ focus: true });
    updateSettings({ typewriter: true });
    expect(getSettings()).toMatchObject({ focus: true, typewriter: true });
    expect(refused).toHaveBeenCalledTimes(2);
    // Another window stores a change meanwhile: it is taken, this page's keys stay.
    setItem.mockRestore();
    localStorage.setItem("reading", JSON.stringify({ ...defaultSettings, size: "xl" }));
    window.dispatchEvent(new StorageEvent("storage", { key: "reading" }));
    expect(getSettings()).toMatchObject({ focus: true, typewriter: true, size: "xl" });
    updateSettings({ hints: false });
    expect(JSON.parse(localStorage.getItem("reading") as string)).toMatchObject({ focus: true, typewriter: true, size: "xl", hints: false });
    expect(refused).toHaveBeenCalledTimes(2);
    unsubscribe();
    stop();
  });

  it("reads the remote-image default as on only for '1'", () => {
    expect(remoteImagesDefault()).toBe(false);
    setRemoteImagesDefault(true);
    expect(localStorage.getItem("remote-images")).toBe("1");
    expect(remoteImagesDefault()).toBe(true);
    setRemoteImagesDefault(false);
    expect(remoteImagesDefault()).toBe(false);
    localStorage.setItem("remote-images", "true");
    expect(remoteImagesDefault()).toBe(false);
  });
});

describe("appearance", () => {
  it.each([
    [null, "system"],
    ["light", "light"],
    ["dark", "dark"],
    ["DARK", "system"],
  ])("stored theme %j reads as %j", (stored, want) => {
    if (stored !== null) localStorage.setItem("theme", stored);
    expect(themeChoice()).toBe(want);
  });

  it("is dark with the light choice and the Night theme, and sets the window dark", () => {
    updateSettings({ docTheme: "night" });
    chooseTheme("light");
    expect(localStorage.getItem("theme")).toBe("light");
    expect(appTone()).toBe("light");
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    expect(effectiveTheme()).toBe("dark");
    expect(appearance).toEqual(["dark"]);
  });

  it("with the system choice the page follows the theme while the window follows the system", () => {
    updateSettings({ docTheme: "night" });
    applyTheme("system");
    expect(effectiveTheme()).toBe("dark");
    expect(appearance).toEqual([null]);
  });

  it("switches to the dark document theme when the system turns dark", () => {
    updateSettings({ separateDarkTheme: true, docTheme: "github", docThemeDark: "dim" });
    const stored = localStorage.getItem("reading");
    applyTheme("system");
    expect(documentThemeFor(getSettings(), appTone())).toBe("github");
    expect(effectiveTheme()).toBe("light");
    systemScheme(true);
    applyTheme("system");
    expect(appTone()).toBe("dark");
    expect(documentThemeFor(getSettings(), appTone())).toBe("dim");
    expect(effectiveTheme()).toBe("dark");
    expect(localStorage.getItem("reading")).toBe(stored);
  });

  it("theme commands change the dark theme only while it is in force", () => {
    updateSettings({ separateDarkTheme: true });
    chooseTheme("dark");
    setDocumentTheme("github");
    expect(getSettings()).toMatchObject({ docTheme: "default", docThemeDark: "github" });
    chooseTheme("light");
    setDocumentTheme("paper");
    expect(getSettings()).toMatchObject({ docTheme: "paper", docThemeDark: "github" });
  });

  it("applies the choice even when storing it fails, and tells theme subscribers", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("denied");
    });
    const listener = vi.fn();
    subscribeTheme(listener);
    chooseTheme("dark");
    expect(effectiveTheme()).toBe("dark");
    expect(listener).toHaveBeenCalledTimes(1);
  });
});

describe("preferences shared by the windows of one origin", () => {
  it("a change here keeps a key another window stored since this page read them", () => {
    expect(getSettings().size).toBe("m"); // this page's copy
    localStorage.setItem("reading", JSON.stringify({ ...defaultSettings, typeface: "serif" })); // the other window
    updateSettings({ size: "l" });
    expect(JSON.parse(localStorage.getItem("reading")!)).toMatchObject({ typeface: "serif", size: "l" });
    expect(getSettings()).toMatchObject({ typeface: "serif", size: "l" });
  });

  it("follows the storage event of another window and tells the views", () => {
    const seen: string[] = [];
    const stop = subscribeSettings(() => seen.push(getSettings().measure));
    localStorage.setItem("reading", JSON.stringify({ ...defaultSettings, measure: "wide" }));
    window.dispatchEvent(new StorageEvent("storage", { key: "reading" }));
    window.dispatchEvent(new StorageEvent("storage", { key: "pdf-settings" }));
    expect(seen).toEqual(["wide"]);
    stop();
  });
});
