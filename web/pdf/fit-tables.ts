// Shrinks the type of tables wider than the page before pagination, so
// "fit" tables lose columns to neither edge. Measured off screen.

export const FIT_FIRST_SIZE = 0.9;
export const FIT_MIN_SIZE = 0.6;
export const FIT_MAX_MEASURES = 6;

/** The parts of a table element the fitting reads and writes. */
export interface FittableTable {
  readonly scrollWidth: number;
  style: { fontSize: string; overflowWrap: string };
}

export function fitTable(table: FittableTable, width: number): void {
  let size = FIT_FIRST_SIZE;
  for (let i = 0; i < FIT_MAX_MEASURES; i++) {
    const w = table.scrollWidth;
    if (w <= width + 1) return;
    if (size <= FIT_MIN_SIZE) {
      table.style.overflowWrap = "anywhere";
      return;
    }
    size = Math.max(FIT_MIN_SIZE, (width / w) * size * 0.98);
    table.style.fontSize = `${size.toFixed(3)}em`;
  }
}

export function fitTables(article: { querySelectorAll(selector: "table"): Iterable<FittableTable> }, width: number): void {
  for (const table of article.querySelectorAll("table")) fitTable(table, width);
}
