// Whether the window may show its first screen. A desktop window made for a
// file holds the library screen back until that file is open (or failed to
// open), so the first frame a person sees is the document they asked for.
// Also marks which screen came first, for the start-up benchmark and tests.
import { useSyncExternalStore } from "react";
import { startMark } from "@/core/start-marks";

let holds = 0;
const listeners = new Set<() => void>();
const expecting = new Set<() => void>();

function changed(): void {
  for (const listener of [...listeners]) listener();
}

/** Keeps the library screen back until `until` settles. */
export function holdFirstScreen(until: Promise<unknown>): void {
  holds++;
  changed();
  const release = () => {
    holds--;
    changed();
  };
  until.then(release, release);
}

export function firstScreenHeld(): boolean {
  return holds > 0;
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useFirstScreenHeld(): boolean {
  return useSyncExternalStore(subscribe, firstScreenHeld, () => false);
}

/** Said as soon as the host has named a file for this window. */
export function expectDocument(): void {
  for (const listener of [...expecting]) listener();
}

export function onDocumentExpected(listener: () => void): () => void {
  expecting.add(listener);
  return () => expecting.delete(listener);
}

export const LIBRARY_SHOWN = "tq-library-shown";
export const DOCUMENT_SHOWN = "tq-document-shown";

/** Notes (once per page) that a screen was put on the page. */
export function markShown(name: typeof LIBRARY_SHOWN | typeof DOCUMENT_SHOWN): void {
  startMark(name);
}
