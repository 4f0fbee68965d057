// Lengths of the common head and tail of two texts, compared a chunk at a
// time: the engine compares equal-length slices natively, so a two-megabyte
// draft costs a fraction of a millisecond rather than a character loop.

const CHUNK = 4096;

/** Number of leading UTF-16 units `a` and `b` share. */
export function commonPrefixLength(a: string, b: string): number {
  const n = Math.min(a.length, b.length);
  let i = 0;
  while (i < n) {
    const k = Math.min(CHUNK, n - i);
    if (a.slice(i, i + k) !== b.slice(i, i + k)) break;
    i += k;
  }
  while (i < n && a.charCodeAt(i) === b.charCodeAt(i)) i++;
  return i;
}

/** Number of trailing UTF-16 units `a` and `b` share, at most `limit`. */
export function commonSuffixLength(a: string, b: string, limit = Math.min(a.length, b.length)): number {
  const n = Math.min(limit, a.length, b.length);
  let i = 0;
  while (i < n) {
    const k = Math.min(CHUNK, n - i);
    if (a.slice(a.length - i - k, a.length - i) !== b.slice(b.length - i - k, b.length - i)) break;
    i += k;
  }
  while (i < n && a.charCodeAt(a.length - 1 - i) === b.charCodeAt(b.length - 1 - i)) i++;
  return i;
}
