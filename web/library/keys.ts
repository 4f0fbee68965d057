// Key hints in the platform's own names: ⌘ on a Mac, Ctrl elsewhere.
export function isMacLike(): boolean {
  if (typeof navigator === "undefined") return false;
  return /Mac|iPhone|iPad/.test(navigator.platform || navigator.userAgent);
}

/** "⌘K" on a Mac, "Ctrl+K" elsewhere. */
export function keyHint(key: string): string {
  return isMacLike() ? `⌘${key}` : `Ctrl+${key}`;
}

/** Where the library lives, for the sidebar's footer. */
export function placeLabel(desktop: boolean): string {
  if (!desktop) return "In this browser";
  return isMacLike() ? "On this Mac" : "On this computer";
}
