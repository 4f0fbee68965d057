// Search in an ascending list of positions, shared by the linear parsing rules.

/** The index of the first entry of an ascending list at or after `from` (the list's length when none is). */
export function indexFrom(list: readonly number[], from: number): number {
  let lo = 0;
  let hi = list.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (list[mid] < from) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** The first entry of an ascending list at or after `from`, or -1. */
export function firstFrom(list: readonly number[], from: number): number {
  const at = indexFrom(list, from);
  return at < list.length ? list[at] : -1;
}
