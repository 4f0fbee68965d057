/** Characters (UTF-16 code units) of a text kept for search and thumbnails. */
export const PREVIEW_LENGTH = 1400;

export function previewStats(text: string): { preview: string; words: number } {
  const trimmed = text.trim();
  return {
    preview: text.slice(0, PREVIEW_LENGTH),
    words: trimmed === "" ? 0 : trimmed.split(/\s+/).length,
  };
}
