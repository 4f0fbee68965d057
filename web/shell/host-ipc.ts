// The object the desktop host injects into the top frame of every document
// window before any page script runs. The host reads HOST_IPC_NAME from this
// file at build time, so the name lives in exactly one place.
export const HOST_IPC_NAME = "__tolvaneHost";

// Scheme of local files served by the host (inside the allowed roots only).
export const ASSET_SCHEME = "tolvane-asset";
// Origin of the embedded pages.
export const APP_ORIGIN = "tolvane://localhost";

export type HostUnlisten = () => void;

export interface HostIpc {
  /** Calls a host command; rejects with the host's error text (a plain string). */
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  /** Listens for a host event; the payload is the event's JSON value. */
  listen(event: string, handler: (payload: unknown) => void): HostUnlisten;
  /** Sends an event to the host's listeners. */
  emit(event: string, payload?: unknown): Promise<void>;
  /** The address under which the web view may load a local file. */
  convertFileSrc(path: string): string;
}

export function hostIpc(): HostIpc | undefined {
  if (typeof window === "undefined") return undefined;
  return (window as unknown as Record<string, HostIpc | undefined>)[HOST_IPC_NAME];
}
