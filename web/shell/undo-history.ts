// Undo history arithmetic for the document store, kept free of the store so
// its bounds can be tested alone. Histories hold whole texts, so they are
// capped by count and by size: 200 copies of a 5 MB draft must not pin a
// gigabyte of memory.

/** At most this many texts in `past` and `future` together. */
export const HISTORY_LIMIT = 200;

/**
 * At most this many UTF-16 code units (twice as many bytes) in `past` and
 * `future` together. The newest undo step is always kept, whatever its size.
 */
export const HISTORY_UNIT_BUDGET = 32 * 1024 * 1024;

function units(texts: readonly string[]): number {
  let total = 0;
  for (const t of texts) total += t.length;
  return total;
}

/** Appends `text` to `past`, keeping the newest HISTORY_LIMIT entries. */
export function pushPast(past: readonly string[], text: string): string[] {
  const kept = past.length >= HISTORY_LIMIT ? past.slice(past.length - (HISTORY_LIMIT - 1)) : past.slice();
  kept.push(text);
  return kept;
}

/**
 * Trims both histories to the size budget: the oldest undo entries go first,
 * then the farthest redo entries; the newest undo entry always stays.
 * Answers the inputs themselves when nothing had to go.
 */
export function fitBudget(
  past: readonly string[],
  future: readonly string[],
  budget: number = HISTORY_UNIT_BUDGET,
): { past: readonly string[]; future: readonly string[] } {
  let total = units(past) + units(future);
  if (total <= budget) return { past, future };
  let dropPast = 0;
  while (total > budget && past.length - dropPast > 1) {
    total -= past[dropPast].length;
    dropPast++;
  }
  let keepFuture = future.length;
  while (total > budget && keepFuture > 0) {
    keepFuture--;
    total -= future[keepFuture].length;
  }
  return {
    past: dropPast > 0 ? past.slice(dropPast) : past,
    future: keepFuture < future.length ? future.slice(0, keepFuture) : future,
  };
}
