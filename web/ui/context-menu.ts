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

export function openContextMenu(at: MenuAnchor, label: string, items: readonly MenuItem[]): void {
  if ("anchor" in at) {
    const r = at.anchor.getBoundingClientRect();
    publish({ label, items, x: r.right, y: r.bottom + 4, alignEnd: true, opener: at.anchor });
  } else {
    const active = typeof document !== "undefined" ? document.activeElement : null;
    const opener = active instanceof HTMLElement && active !== document.body ? active : null;
    publish({ label, items, x: at.x, y: at.y, alignEnd: false, opener });
  }
}

export function closeContextMenu(): void {
  const was = current;
  if (!was) return;
  publish(null);
  was.opener?.focus({ preventScroll: true });
}
