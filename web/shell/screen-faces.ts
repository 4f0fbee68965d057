// The web fonts a window's first screen is drawn with: text and interface
// (Inter), headings and titles (Geist) and code (IBM Plex Mono, regular). They
// are shown with `font-display: swap`, so a screen put up before they arrive
// is drawn in a fallback face and drawn again in its own a moment later: the
// text jumps, and WebKit on Linux first looks up every fallback family of the
// stacks (one fontconfig match per family, size and weight) for a frame that
// is thrown away. Asked for as the page starts, they are there before the
// screen's code, and the first frame is the final one.

/** One font description per file the first screens use (Latin subsets). */
export const SCREEN_FACES = ['1em "Inter Variable"', '1em "Geist Variable"', '400 1em "IBM Plex Mono"'] as const;

type FaceLoader = Pick<FontFaceSet, "load">;

let ready: Promise<void> | null = null;

/**
 * Settles once the screens' faces are loaded or have failed to (a face
 * that cannot load leaves its fallback, as before). Asks once per page.
 */
export function screenFacesReady(fonts: FaceLoader | undefined = globalThis.document?.fonts): Promise<void> {
  if (!fonts) return Promise.resolve();
  ready ??= Promise.all(SCREEN_FACES.map((face) => fonts.load(face).catch(() => []))).then(() => undefined);
  return ready;
}

/** For tests: forgets the faces asked for. */
export function resetScreenFaces(): void {
  ready = null;
}
