// Toasts: one module-level list with listeners. At most three show; each
// leaves on its own timer, which is never cancelled (a toast pushed out by
// newer ones is simply gone from the list when its timer fires).

export type ToastTone = "ok" | "error";
export type Toast = { id: number; message: string; tone: ToastTone };

export const TOAST_OK_MS = 3200;
export const TOAST_ERROR_MS = 6000;
export const TOAST_LIMIT = 3;
export const GENERIC_ERROR = "Something went wrong.";

let shown: readonly Toast[] = [];
let nextId = 1;
const listeners = new Set<() => void>();

function publish(next: readonly Toast[]): void {
  shown = next;
  for (const l of [...listeners]) l();
}

export function toastSnapshot(): readonly Toast[] {
  return shown;
}

const EMPTY: readonly Toast[] = [];
/** The server render sees no toasts. */
export function toastServerSnapshot(): readonly Toast[] {
  return EMPTY;
}

export function subscribeToasts(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function dismissToast(id: number): void {
  if (shown.some((t) => t.id === id)) publish(shown.filter((t) => t.id !== id));
}

export function toast(message: string, tone: ToastTone = "ok"): number {
  const id = nextId++;
  publish([...shown.slice(-(TOAST_LIMIT - 1)), { id, message, tone }]);
  setTimeout(() => dismissToast(id), tone === "error" ? TOAST_ERROR_MS : TOAST_OK_MS);
  return id;
}

/**
 * Shows an error. Only the page's own errors (Error objects) carry a message
 * fit for the user; host failures arrive as plain texts and get the generic line.
 */
export function toastError(error: unknown): number {
  const message = error instanceof Error && error.message ? error.message : GENERIC_ERROR;
  return toast(message, "error");
}
