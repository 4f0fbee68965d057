// Column widths of a Word table from the text of its cells: short words and
// short texts get narrow columns, long texts wider ones, within fixed bounds.

function cellWeight(text: string): number {
  const trimmed = text.trim();
  if (trimmed === "") return 0;
  const words = trimmed.split(/\s+/);
  const longestWord = Math.max(...words.map((w) => [...w].length));
  const length = [...trimmed].length;
  return Math.max(4, Math.max(Math.min(18, longestWord), Math.min(20, length / 2)));
}

/** One weight per column: the largest cell weight over all rows, at least 4. */
export function columnWeights(rows: readonly (readonly string[])[], columns: number): number[] {
  const weights = new Array<number>(columns).fill(4);
  for (const row of rows) {
    row.forEach((text, i) => {
      if (i < columns) weights[i] = Math.max(weights[i], cellWeight(text));
    });
  }
  return weights;
}

/** Column widths in twips: floor(width × weight / sum of weights). */
export function columnWidths(rows: readonly (readonly string[])[], columns: number, width: number): number[] {
  const weights = columnWeights(rows, Math.max(1, columns));
  const sum = weights.reduce((a, b) => a + b, 0);
  return weights.map((w) => Math.floor((width * w) / sum));
}
