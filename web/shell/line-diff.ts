// Line diff of two texts for the compare dialog. Pure: rows and context only.

export type DiffKind = "same" | "del" | "add";

export interface DiffRow {
  kind: DiffKind;
  line: number; // 1-based: the before line, or the after line for "add"
  text: string;
}

export type DiffItem = { type: "row"; row: DiffRow } | { type: "gap"; count: number };

/** Above this many compared line pairs the middle is shown as delete-all/add-all. */
export const MAX_DIFF_PAIRS = 4_000_000;
/** Unchanged rows kept on each side of a change. */
export const DIFF_CONTEXT = 2;

export function diffRows(before: string, after: string): DiffRow[] {
  const a = before.split("\n");
  const b = after.split("\n");
  let prefix = 0;
  while (prefix < a.length && prefix < b.length && a[prefix] === b[prefix]) prefix++;
  let suffix = 0;
  while (
    suffix < a.length - prefix &&
    suffix < b.length - prefix &&
    a[a.length - 1 - suffix] === b[b.length - 1 - suffix]
  ) {
    suffix++;
  }
  const rows: DiffRow[] = [];
  for (let i = 0; i < prefix; i++) rows.push({ kind: "same", line: i + 1, text: a[i] });

  const n = a.length - prefix - suffix;
  const m = b.length - prefix - suffix;
  if (n * m > MAX_DIFF_PAIRS) {
    for (let i = 0; i < n; i++) rows.push({ kind: "del", line: prefix + i + 1, text: a[prefix + i] });
    for (let j = 0; j < m; j++) rows.push({ kind: "add", line: prefix + j + 1, text: b[prefix + j] });
  } else {
    // lcs[i * w + j]: longest common subsequence of a[prefix+i..] and b[prefix+j..].
    const w = m + 1;
    const lcs = new Uint32Array((n + 1) * w);
    for (let i = n - 1; i >= 0; i--) {
      const ai = a[prefix + i];
      for (let j = m - 1; j >= 0; j--) {
        lcs[i * w + j] =
          ai === b[prefix + j] ? lcs[(i + 1) * w + j + 1] + 1 : Math.max(lcs[(i + 1) * w + j], lcs[i * w + j + 1]);
      }
    }
    let i = 0;
    let j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && a[prefix + i] === b[prefix + j]) {
        rows.push({ kind: "same", line: prefix + i + 1, text: a[prefix + i] });
        i++;
        j++;
      } else if (i < n && (j >= m || lcs[(i + 1) * w + j] >= lcs[i * w + j + 1])) {
        rows.push({ kind: "del", line: prefix + i + 1, text: a[prefix + i] });
        i++;
      } else {
        rows.push({ kind: "add", line: prefix + j + 1, text: b[prefix + j] });
        j++;
      }
    }
  }
  for (let k = a.length - suffix; k < a.length; k++) rows.push({ kind: "same", line: k + 1, text: a[k] });
  return rows;
}

/** Rows within DIFF_CONTEXT of a change, with gaps for the hidden runs between them. */
export function withContext(rows: readonly DiffRow[], context = DIFF_CONTEXT): DiffItem[] {
  const shown = new Array<boolean>(rows.length).fill(false);
  rows.forEach((r, i) => {
    if (r.kind === "same") return;
    for (let k = Math.max(0, i - context); k <= Math.min(rows.length - 1, i + context); k++) shown[k] = true;
  });
  const out: DiffItem[] = [];
  let hidden = 0;
  rows.forEach((row, i) => {
    if (!shown[i]) {
      hidden++;
      return;
    }
    if (hidden > 0 && out.length > 0) out.push({ type: "gap", count: hidden });
    hidden = 0;
    out.push({ type: "row", row });
  });
  return out;
}

export function lineDiff(before: string, after: string): DiffItem[] {
  return withContext(diffRows(before, after));
}

/** "3 unchanged lines", "1 unchanged line". */
export function gapLabel(count: number): string {
  return `${count} unchanged ${count === 1 ? "line" : "lines"}`;
}
