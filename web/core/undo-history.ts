// Undo history arithmetic for the document store, kept free of the store so
// it can be tested alone. A step is the change between two texts, not a
// copy of either: 200 commits in a large draft then cost 200 edited blocks,
// not 200 drafts. Histories are still capped by count and by size, since a
// step can span the whole text (a reload from disk).
import { commonPrefixLength, commonSuffixLength, detached } from "@/render/text-diff";

/** At most this many steps in `past` and `future` together. */
export const HISTORY_LIMIT = 200;

/**
 * At most this many UTF-16 code units (twice as many bytes) of changed text
 * in `past` and `future` together. The newest undo step is always kept,
 * whatever its size.
 */
export const HISTORY_UNIT_BUDGET = 32 * 1024 * 1024;

/**
 * One step between an older and a newer text: at `at` (a UTF-16 offset, the
 * same in both, since everything before it is shared) the older text has
 * `removed` where the newer one has `inserted`.
 */
export interface TextChange {
  readonly at: number;
  readonly removed: string;
  readonly inserted: string;
}

function change(at: number, removed: string, inserted: string): TextChange {
  return { at, removed: detached(removed), inserted: detached(inserted) };
}

/** The change from `older` to `newer`: everything between their common head and tail. */
export function changeBetween(older: string, newer: string): TextChange {
  const head = commonPrefixLength(older, newer);
  const tail = commonSuffixLength(older, newer, Math.min(older.length, newer.length) - head);
  return change(head, older.slice(head, older.length - tail), newer.slice(head, newer.length - tail));
}

/** The newer text, from the older one. */
export function applyChange(older: string, c: TextChange): string {
  return older.slice(0, c.at) + c.inserted + older.slice(c.at + c.removed.length);
}

/** The older text, from the newer one. */
export function revertChange(newer: string, c: TextChange): string {
  return newer.slice(0, c.at) + c.removed + newer.slice(c.at + c.inserted.length);
}

/**
 * One change doing `first` (A to `middle`) and then `second` (`middle` to C):
 * the span of `middle` either touched, as it stood in A and as it stands in C,
 * less what those two still share at their ends.
 */
export function composeChanges(first: TextChange, second: TextChange, middle: string): TextChange {
  const lo = Math.min(first.at, second.at);
  const hi = Math.max(first.at + first.inserted.length, second.at + second.removed.length);
  const removed = middle.slice(lo, first.at) + first.removed + middle.slice(first.at + first.inserted.length, hi);
  const inserted = middle.slice(lo, second.at) + second.inserted + middle.slice(second.at + second.removed.length, hi);
  const head = commonPrefixLength(removed, inserted);
  const tail = commonSuffixLength(removed, inserted, Math.min(removed.length, inserted.length) - head);
  return change(lo + head, removed.slice(head, removed.length - tail), inserted.slice(head, inserted.length - tail));
}

/** The code units a stored step costs. */
export function changeUnits(c: TextChange): number {
  return c.removed.length + c.inserted.length;
}

function units(steps: readonly TextChange[]): number {
  let total = 0;
  for (const s of steps) total += changeUnits(s);
  return total;
}

/** Appends `step` to `past`, keeping the newest HISTORY_LIMIT entries. */
export function pushPast(past: readonly TextChange[], step: TextChange): TextChange[] {
  const kept = past.length >= HISTORY_LIMIT ? past.slice(past.length - (HISTORY_LIMIT - 1)) : past.slice();
  kept.push(step);
  return kept;
}

/**
 * Trims both histories to the size budget: the oldest undo entries go first,
 * then the farthest redo entries; the newest undo entry always stays.
 * Answers the inputs themselves when nothing had to go.
 */
export function fitBudget(
  past: readonly TextChange[],
  future: readonly TextChange[],
  budget: number = HISTORY_UNIT_BUDGET,
): { past: readonly TextChange[]; future: readonly TextChange[] } {
  let total = units(past) + units(future);
  if (total <= budget) return { past, future };
  let dropPast = 0;
  while (total > budget && past.length - dropPast > 1) {
    total -= changeUnits(past[dropPast]);
    dropPast++;
  }
  let keepFuture = future.length;
  while (total > budget && keepFuture > 0) {
    keepFuture--;
    total -= changeUnits(future[keepFuture]);
  }
  return {
    past: dropPast > 0 ? past.slice(dropPast) : past,
    future: keepFuture < future.length ? future.slice(0, keepFuture) : future,
  };
}
