// The file a desktop window was made for, as the host's bridge asked for it
// when the page started: the page learns its path without a round trip of
// its own, and its text is read while the application's scripts still load.
import { hostIpc, type HostFileText, type HostIpc, type StartDocument } from "./host-ipc";

interface Taken {
  /** The pending path; undefined when the host did not ask early (or failed to). */
  path: Promise<string | null | undefined>;
  read: { path: string; text: Promise<HostFileText> } | null;
}

let taken: Taken | null = null;

function take(ipc: HostIpc | undefined): Taken {
  const early = ipc?.takeStartDocument?.() ?? null;
  const state: Taken = { path: Promise.resolve(undefined), read: null };
  if (!early) return state;
  state.path = early.then(
    (doc: StartDocument | null) => {
      if (!doc) return null;
      state.read = { path: doc.path, text: doc.read };
      return doc.path;
    },
    () => undefined,
  );
  return state;
}

/**
 * The path the host had pending for this window, as asked at the page's
 * start: null when none was, undefined when the host did not ask (the page
 * then asks itself). The first call takes the bridge's answer.
 */
export function startPath(ipc: HostIpc | undefined = hostIpc()): Promise<string | null | undefined> {
  taken ??= take(ipc);
  return taken.path;
}

/**
 * True when the host is known, right now, to have a file pending for this
 * window; false when it is known not to or has not answered yet.
 */
export function documentExpectedNow(ipc: HostIpc | undefined = hostIpc()): boolean {
  return ipc?.startDocumentExpected?.() === true;
}

/** The early read of `path`'s text, once; null when none was made for it. */
export function takeStartRead(path: string): Promise<HostFileText> | null {
  const read = taken?.read;
  if (!read || read.path !== path) return null;
  taken!.read = null;
  return read.text;
}

/** For tests: forgets what was taken. */
export function resetStartDocument(): void {
  taken = null;
}
