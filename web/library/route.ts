// Which library page is shown lives in the address fragment: none for the
// overview, "#documents", "#documents/<folder id>" or "#settings".
import { useSyncExternalStore } from "react";

export type LibrarySection = "overview" | "documents" | "settings";

export interface LibraryRoute {
  section: LibrarySection;
  folder: string | null;
}

const SECTIONS: readonly LibrarySection[] = ["overview", "documents", "settings"];
const OVERVIEW: LibraryRoute = Object.freeze({ section: "overview", folder: null }) as LibraryRoute;

export function readLibraryRoute(hash: string): LibraryRoute {
  const [first = "", second = ""] = hash.replace(/^#/, "").split("/");
  if (!(SECTIONS as readonly string[]).includes(first)) return OVERVIEW;
  const section = first as LibrarySection;
  let folder: string | null = null;
  if (section === "documents" && second !== "") {
    try {
      folder = decodeURIComponent(second);
    } catch {
      folder = second;
    }
  }
  return { section, folder };
}

/** The fragment of a route, "" for the overview. */
export function routeHash(route: LibraryRoute): string {
  if (route.section === "overview") return "";
  if (route.section === "documents" && route.folder) return `#documents/${encodeURIComponent(route.folder)}`;
  return `#${route.section}`;
}

let current: LibraryRoute | null = null;
// The page shown before the Settings page, where Escape goes back to.
let beforeSettings: LibraryRoute = OVERVIEW;
const listeners = new Set<() => void>();

function notify(): void {
  for (const listener of [...listeners]) listener();
}

function onHashChange(): void {
  const shown = current ?? OVERVIEW;
  current = readLibraryRoute(window.location.hash);
  if (current.section === "settings" && shown.section !== "settings") beforeSettings = shown;
  notify();
}

function subscribe(listener: () => void): () => void {
  if (listeners.size === 0 && typeof window !== "undefined") {
    current = readLibraryRoute(window.location.hash);
    window.addEventListener("hashchange", onHashChange);
  }
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0 && typeof window !== "undefined") window.removeEventListener("hashchange", onHashChange);
  };
}

function snapshot(): LibraryRoute {
  if (current == null) current = typeof window === "undefined" ? OVERVIEW : readLibraryRoute(window.location.hash);
  return current;
}

export function useLibraryRoute(): LibraryRoute {
  return useSyncExternalStore(subscribe, snapshot, () => OVERVIEW);
}

/** Leaves the Settings page for the page shown before it (the overview at first). */
export function leaveSettings(): void {
  goToSection(beforeSettings.section, beforeSettings.folder);
}

/** Shows a section: replaces the address (no new history entry), scrolls to the top and notifies. */
export function goToSection(section: LibrarySection, folder: string | null = null): void {
  const route: LibraryRoute = { section, folder: section === "documents" ? folder : null };
  const shown = snapshot();
  if (section === "settings" && shown.section !== "settings") beforeSettings = shown;
  current = route;
  if (typeof window !== "undefined") {
    const { pathname, search } = window.location;
    window.history.replaceState(window.history.state, "", pathname + search + routeHash(route));
    window.scrollTo(0, 0);
  }
  notify();
}
