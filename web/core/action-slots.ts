// Two module-level values the document actions share with the canvas and the
// library, kept apart so that none of those modules imports another's whole.

let activeEditCommit: (() => void) | null = null;
let activeEditSource: (() => string | null) | null = null;
let nextDocFolder: string | null = null;

/**
 * The canvas fills this with the function that commits the block being
 * edited when it mounts, and empties it (null) when it goes away.
 */
export function setActiveEditCommit(commit: (() => void) | null): void {
  activeEditCommit = commit;
}

export function getActiveEditCommit(): (() => void) | null {
  return activeEditCommit;
}

/**
 * The canvas fills this with a function answering the document's text as it
 * would be if the open block were committed now (null when nothing is open
 * or changed), without closing the editor.
 */
export function setActiveEditSource(source: (() => string | null) | null): void {
  activeEditSource = source;
}

export function getActiveEditSource(): (() => string | null) | null {
  return activeEditSource;
}

/** The library folder for the next document the library does not know yet. */
export function setNextDocFolder(folder: string | null): void {
  nextDocFolder = folder;
}

export function getNextDocFolder(): string | null {
  return nextDocFolder;
}

// Whether the open block editor holds text that differs from what it started
// with. Until it is committed that text is in no store, so the window counts
// as unsaved while this is true.
let activeEditChanged = false;
const activeEditListeners = new Set<() => void>();

/** The canvas reports here after each change of the open editor, and false when it closes. */
export function setActiveEditChanged(changed: boolean): void {
  if (changed === activeEditChanged) return;
  activeEditChanged = changed;
  for (const listener of [...activeEditListeners]) listener();
}

export function getActiveEditChanged(): boolean {
  return activeEditChanged;
}

export function subscribeActiveEditChanged(listener: () => void): () => void {
  activeEditListeners.add(listener);
  return () => {
    activeEditListeners.delete(listener);
  };
}
