// The one open context menu of the page, as module state with listeners.
// Block editors read it to tell a blur caused by the menu from a real one.
import type { MenuItem } from "./menu-item";

export type ContextMenuState = {
  label: string;
  items: readonly MenuItem[];
  x: number;
  y: number;
  alignEnd: boolean;
  opener: HTMLElement | null;
  /** Takes a character typed while the menu is open that the menu's keys do not use; the menu closes first. */
  onType?: (text: string) => void;
};

export type MenuAnchor = { anchor: HTMLElement } | { x: number; y: number };

let current: ContextMenuState | null = null;
const listeners = new Set<() => void>();

function publish(next: ContextMenuState | null): void {
  current = next;
  for (const l of [...listeners]) l();
}

export const contextMenuState = {
  get: (): ContextMenuState | null => current,
  getServer: (): ContextMenuState | null => null,
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};

export function openContextMenu(
  at: MenuAnchor,
  label: string,
  items: readonly MenuItem[],
  onType?: (text: string) => void,
): void {
  if ("anchor" in at) {
    const r = at.anchor.getBoundingClientRect();
    publish({ label, items, x: r.right, y: r.bottom + 4, alignEnd: true, opener: at.anchor, onType });
  } else {
    const active = typeof document !== "undefined" ? document.activeElement : null;
    const opener = active instanceof HTMLElement && active !== document.body ? active : null;
    publish({ label, items, x: at.x, y: at.y, alignEnd: false, opener, onType });
  }
}

/**
 * The text a key types, for the menus that pass typing on: one character
 * without Ctrl, Alt or Meta. A space is not typing here: it chooses the item
 * that has the focus, as Enter does.
 */
export function typedText(e: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "altKey" | "isComposing">): string | null {
  if (e.isComposing || e.ctrlKey || e.metaKey || e.altKey || e.key === " ") return null;
  return [...e.key].length === 1 ? e.key : null;
}

export function closeContextMenu(): void {
  const was = current;
  if (!was) return;
  publish(null);
  was.opener?.focus({ preventScroll: true });
}
