// The link preview's history: one value for the page, the document it
// belongs to, at most 20 addresses and the one shown. Clicked links come here
// instead of leaving the document; the panel renders what this holds.
import { useSyncExternalStore } from "react";
import { openExternal } from "@/core/bridge";
import { getDocState, useDocState } from "@/core/store";

export interface PeekState {
  doc: string;
  pages: string[];
  at: number;
}

export const PEEK_LIMIT = 20;
export const PEEK_WIDTH_KEY = "peek-width";
export const PEEK_MIN_WIDTH = 420;
export const PEEK_DOC_ROOM = 320;

let currentPeek: PeekState | null = null;
const listeners = new Set<() => void>();

export function getPeek(): PeekState | null {
  return currentPeek;
}

export function setPeek(next: PeekState | null): void {
  currentPeek = next;
  for (const listener of [...listeners]) listener();
}

export function subscribePeek(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** The preview of the current document, or null (another document's stays until replaced). */
export function usePeek(): PeekState | null {
  const state = useSyncExternalStore(subscribePeek, getPeek, () => null);
  const doc = useDocState((s) => s.id);
  return state && state.doc === doc ? state : null;
}

/** The history after opening `url` from `state` in document `doc`. */
export function withPage(state: PeekState | null, doc: string, url: string): PeekState {
  const pages = state && state.doc === doc ? state.pages.slice(0, state.at + 1) : [];
  if (pages[pages.length - 1] !== url) pages.push(url);
  const kept = pages.slice(-PEEK_LIMIT);
  return { doc, pages: kept, at: kept.length - 1 };
}

/**
 * Opens a clicked address in the preview. With Ctrl, Meta or Shift held, or
 * for anything but a web page, it goes to the system's browser instead.
 */
export function peekLink(url: string, event?: Pick<MouseEvent, "ctrlKey" | "metaKey" | "shiftKey">): void {
  if (event?.metaKey || event?.ctrlKey || event?.shiftKey || !/^https?:\/\//i.test(url)) {
    openExternal(url);
    return;
  }
  setPeek(withPage(currentPeek, getDocState().id, url));
}

/** The stored panel width, or null when missing, zero, not a number or unreadable. */
export function readPeekWidth(storage: Pick<Storage, "getItem"> | null = safeStorage()): number | null {
  try {
    const text = storage?.getItem(PEEK_WIDTH_KEY);
    if (text == null) return null;
    const width = Number(text);
    return Number.isFinite(width) && width !== 0 ? width : null;
  } catch {
    return null;
  }
}

export function storePeekWidth(width: number, storage: Pick<Storage, "setItem"> | null = safeStorage()): void {
  try {
    storage?.setItem(PEEK_WIDTH_KEY, String(width));
  } catch {
    // the width is a convenience
  }
}

/** The width the grip gives for a pointer at `x` in a container spanning `right - width` … `right`. */
export function gripWidth(container: { right: number; width: number }, x: number): number {
  return Math.round(Math.max(PEEK_MIN_WIDTH, Math.min(container.right - x, container.width - PEEK_DOC_ROOM)));
}

function safeStorage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}
