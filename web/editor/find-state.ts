// The page's one find state, and the entry point the menu and Ctrl+F reach:
// the source view's own search panel there, the find dock on the canvas.
import { getActiveEditCommit } from "@/core/action-slots";
import { getDocState, settleRepair } from "@/core/store";

export interface FindState {
  open: boolean;
  /** The replace row shows. */
  replace: boolean;
  /** Grows with every opening, so the field is focused again. */
  nonce: number;
}

let state: FindState = { open: false, replace: false, nonce: 0 };
const listeners = new Set<() => void>();

function set(next: FindState): void {
  state = next;
  for (const listener of [...listeners]) listener();
}

export const findState = {
  get: (): FindState => state,
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  },
};

/** Opens the dock (after writing back the open block; a find reaches the whole text). */
export function openFind(replace?: boolean): void {
  getActiveEditCommit()?.();
  settleRepair();
  set({ open: true, replace: replace ?? state.replace, nonce: state.nonce + 1 });
}

/** Closes the dock; the replace row is remembered for next time. */
export function closeFind(): void {
  if (state.open) set({ ...state, open: false });
}

// While the source view is mounted: focuses it and opens its search panel.
let sourceSearch: (() => void) | null = null;
// Asked for while the source view's code was still on its way.
let sourceSearchWanted = false;

export function setSourceSearch(open: (() => void) | null): void {
  sourceSearch = open;
  // Once the view has finished mounting (it takes the focus last).
  if (open && sourceSearchWanted) queueMicrotask(() => sourceSearch?.());
  sourceSearchWanted = false;
}

/** Find (or replace) in whichever view shows. */
export function findOrReplace(replace = false): void {
  if (sourceSearch) sourceSearch();
  else if (getDocState().view === "source") sourceSearchWanted = true;
  else openFind(replace);
}
