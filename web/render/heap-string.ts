// Markup the page serialises comes back to script as a string that lives in
// the page's own memory, with a handle per string that every full garbage
// collection visits. The render caches keep one per block for as long as the
// document is open, which made a long draft's full collections last hundreds
// of milliseconds; a copy in script's own memory lets the page's string go.

/** `text`, held in script's own memory rather than the page's. */
export function heapString(text: string): string {
  // Prefixing and cutting off a character makes the engine write the
  // characters out anew; the original is no longer referenced.
  return text.length === 0 ? text : ` ${text}`.slice(1);
}
