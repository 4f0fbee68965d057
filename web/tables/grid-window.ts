/**
 * The rows a large grid keeps in the page. A browser repaints a whole table
 * after every change inside it, so a table of thousands of cells makes each
 * keystroke slow; past `WINDOW_FROM` body rows the grid keeps only the rows
 * near the view (and the live cell's row), with its columns held at the
 * widths measured when it was shown whole, and stands in for the others with
 * spacer rows of their estimated height.
 */

/** Body rows from which the grid keeps only the rows near the view. */
export const WINDOW_FROM = 80;
/** Rows kept beyond each edge of the view. */
const MARGIN = 8;
/** Window edges move in steps of this many rows, so scrolling repaints seldom. */
const STEP = 8;

/** The layout measured while the table was shown whole. */
export interface GridFrame {
  /** Column widths in px. */
  widths: number[];
  /** Average height of a body row in px. */
  rowHeight: number;
}

/** Width given to a column added while the widths are held (px). */
export const NEW_COLUMN_WIDTH = 72;

/** Body rows first … last (inclusive) are kept. */
export interface RowWindow {
  first: number;
  last: number;
}

/** A run of body rows: kept rows, or a spacer standing for `count` rows. */
export type RowRun = { kind: "rows"; from: number; to: number } | { kind: "spacer"; count: number };

/** The window of body rows for a view from `top` to `bottom` px measured from the body's top edge. */
export function rowWindow(top: number, bottom: number, rowHeight: number, lastRow: number): RowWindow {
  const h = Math.max(1, rowHeight);
  const step = (n: number, up: boolean) => (up ? Math.ceil(n / STEP) : Math.floor(n / STEP)) * STEP;
  const first = Math.max(1, step(1 + Math.floor(top / h) - MARGIN, false));
  const last = Math.min(lastRow, Math.max(first, step(1 + Math.ceil(bottom / h) + MARGIN, true)));
  return { first, last };
}

/** Body rows 1 … lastRow as kept runs and spacers; `keep` (the live row) is always kept. */
export function rowRuns(window: RowWindow | null, lastRow: number, keep: number): RowRun[] {
  if (!window) return lastRow >= 1 ? [{ kind: "rows", from: 1, to: lastRow }] : [];
  const kept: [number, number][] = [];
  if (keep >= 1 && keep <= lastRow && (keep < window.first || keep > window.last)) kept.push([keep, keep]);
  const first = Math.max(1, window.first);
  const last = Math.min(lastRow, window.last);
  if (first <= last) kept.push([first, last]);
  kept.sort((a, b) => a[0] - b[0]);
  const runs: RowRun[] = [];
  let next = 1;
  for (const [from, to] of kept) {
    if (from > next) runs.push({ kind: "spacer", count: from - next });
    runs.push({ kind: "rows", from, to });
    next = to + 1;
  }
  if (next <= lastRow) runs.push({ kind: "spacer", count: lastRow - next + 1 });
  return runs;
}
