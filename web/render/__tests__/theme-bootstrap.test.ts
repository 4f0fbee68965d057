// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { themeBootstrapScript } from "../theme-bootstrap";

function run(path: string, theme: string | null, reading: string | null, systemDark = false): string | null {
  window.history.replaceState(null, "", path);
  localStorage.clear();
  if (theme !== null) localStorage.setItem("theme", theme);
  if (reading !== null) localStorage.setItem("reading", reading);
  window.matchMedia = vi.fn().mockReturnValue({ matches: systemDark }) as unknown as typeof window.matchMedia;
  document.documentElement.removeAttribute("data-theme");
  new Function(themeBootstrapScript)();
  return document.documentElement.getAttribute("data-theme");
}

describe("theme bootstrap script", () => {
  afterEach(() => localStorage.clear());

  it.each([
    ["dark choice", "/app", "dark", null, false, "dark"],
    ["light choice on a dark system", "/app.html", "light", null, true, "light"],
    ["system choice follows the system", "/app/", null, null, true, "dark"],
    ["Night turns a light page dark", "/app", "light", JSON.stringify({ docTheme: "night" }), false, "dark"],
    ["separate dark theme only counts when dark", "/app", "light", JSON.stringify({ docTheme: "github", separateDarkTheme: true, docThemeDark: "night" }), false, "light"],
    ["separate dark theme in the dark", "/app", "dark", JSON.stringify({ docTheme: "github", separateDarkTheme: true, docThemeDark: "default" }), false, "dark"],
    ["the landing page is left alone", "/", "dark", null, false, null],
    ["another page is left alone", "/apps", "dark", null, false, null],
    ["a record that is not JSON leaves it unset", "/app", "dark", "{oops", false, null],
  ])("%s", (_name, path, theme, reading, systemDark, want) => {
    expect(run(path, theme, reading, systemDark)).toBe(want);
  });
});
