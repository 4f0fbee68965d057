// The object the desktop host injects into the top frame of every document
// window before any page script runs. The host reads HOST_IPC_NAME from this
// file at build time, so the name lives in exactly one place.
export const HOST_IPC_NAME = "__tolvaneHost";

// Scheme of local files served by the host (inside the allowed roots only).
export const ASSET_SCHEME = "tolvane-asset";
// Origin of the embedded pages.
export const APP_ORIGIN = "tolvane://localhost";

export type HostUnlisten = () => void;

/** The text of a file as the host's `read_file` answers it. */
export interface HostFileText {
  /** The bytes as UTF-8, U+FFFD in place of bytes that are not. */
  text: string;
  mtime: number;
  /** The file's bytes in base64, sent only when they are not all UTF-8. */
  bytes?: string;
}

export interface StartDocument {
  path: string;
  /** Rejects with the host's error text when the file could not be read. */
  read: Promise<HostFileText>;
}

export interface HostIpc {
  /** Calls a host command; rejects with the host's error text (a plain string). */
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  /** Listens for a host event; the payload is the event's JSON value. */
  listen(event: string, handler: (payload: unknown) => void): HostUnlisten;
  /** Sends an event to the host's listeners. */
  emit(event: string, payload?: unknown): Promise<void>;
  /**
   * The file this window was made for, asked for by the host's bridge as the
   * page started: its path and the read of its text (null when no file was
   * pending). Answers once, then null; absent from hosts that do not ask early.
   */
  takeStartDocument?(): Promise<StartDocument | null> | null;
  /**
   * Whether the bridge has heard that a file is pending for this window (its
   * text may still be coming); undefined until the host has answered. Does
   * not take the answer.
   */
  startDocumentExpected?(): boolean | undefined;
  /** The address under which the web view may load a local file. */
  convertFileSrc(path: string): string;
  /**
   * The system the host runs on, as its build names it ("linux", "darwin"):
   * the page draws its own window chrome only where the window lacks it.
   */
  readonly platform?: string;
}

/**
 * The host object when the window holds it as a property of its own. An
 * element of a document whose id is the same name is reachable as
 * `window[name]` too, but only through the window's named properties, never
 * as its own property, so a document cannot pose as the host.
 */
function ownHostIpc(): HostIpc | undefined {
  if (typeof window === "undefined") return undefined;
  const own = Object.getOwnPropertyDescriptor(window, HOST_IPC_NAME);
  const value: unknown = own && "value" in own ? own.value : undefined;
  if (typeof value !== "object" || value === null) return undefined;
  return typeof (value as HostIpc).invoke === "function" ? (value as HostIpc) : undefined;
}

// Taken when the page starts, before any document is shown: the host injects
// its object ahead of every page script.
const atStart = ownHostIpc();

export function hostIpc(): HostIpc | undefined {
  return atStart ?? ownHostIpc();
}
