// Waits for the fonts and the images an element shows; never fails, and
// gives up after a while so one image that never loads stops nobody.

export const MEDIA_WAIT_MS = 4000;

export async function waitForMedia(element: ParentNode): Promise<void> {
  try {
    await document.fonts?.ready;
  } catch {
    // fonts that fail to load are shown in the fallback face
  }
  await waitForImages(element);
}

/**
 * The images alone: asking for the fonts' readiness brings the whole page's
 * styles up to date first, which after a long layout is a long wait of its own.
 */
export async function waitForImages(element: ParentNode): Promise<void> {
  const pending = Array.from(element.querySelectorAll("img")).filter((img) => !img.complete);
  if (pending.length === 0) return;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const loaded = Promise.all(
    pending.map(
      (img) =>
        new Promise<void>((resolve) => {
          img.addEventListener("load", () => resolve(), { once: true });
          img.addEventListener("error", () => resolve(), { once: true });
        }),
    ),
  );
  const timeout = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, MEDIA_WAIT_MS);
  });
  await Promise.race([loaded, timeout]);
  clearTimeout(timer);
}

/**
 * Loads every font face the page's stylesheets declare (as the paginator
 * does before laying out), so text measured off screen is measured in its
 * own face rather than the fallback shown while it loads.
 */
export async function loadAllFonts(): Promise<void> {
  const faces: FontFace[] = [];
  document.fonts?.forEach((face) => {
    if (face.status !== "loaded") faces.push(face);
  });
  await Promise.all(faces.map((face) => face.load().catch(() => undefined)));
}
