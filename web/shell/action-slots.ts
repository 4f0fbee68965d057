// Two module-level values the document actions share with the canvas and the
// library, kept apart so that none of those modules imports another's whole.

let activeEditCommit: (() => void) | null = null;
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

/** The library folder for the next document the library does not know yet. */
export function setNextDocFolder(folder: string | null): void {
  nextDocFolder = folder;
}

export function getNextDocFolder(): string | null {
  return nextDocFolder;
}
