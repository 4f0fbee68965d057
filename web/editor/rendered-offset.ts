// Where a character of a rendered block stands in the block's Markdown. The
// rendered text and the text an editor shows differ only by the syntax the
// editor hides and by a little spacing, so the two are aligned character by
// character along a shortest edit path, and the pressed character is carried
// across it. Layout plays no part: the editor's lines may wrap and stand
// wherever they like.

/** A run of equal characters: its start in the first text, its start in the second, its length. */
export type EqualRun = readonly [number, number, number];

/** A hidden range of the source, [from, to). */
export type HiddenRange = readonly [number, number];

/** Beyond this many differing characters the texts are not the same block. */
const MAX_EDITS = 1000;

/**
 * The runs of equal characters along one shortest edit path from `a` to `b`
 * (Myers' search), in order; null when the texts differ by more than
 * `maxEdits` characters. Time grows with the length times the differences.
 */
export function equalRuns(a: string, b: string, maxEdits = MAX_EDITS): EqualRun[] | null {
  let head = 0;
  const shorter = Math.min(a.length, b.length);
  while (head < shorter && a.charCodeAt(head) === b.charCodeAt(head)) head++;
  let tail = 0;
  while (tail < shorter - head && a.charCodeAt(a.length - 1 - tail) === b.charCodeAt(b.length - 1 - tail)) tail++;
  const middle = middleRuns(a.slice(head, a.length - tail), b.slice(head, b.length - tail), maxEdits);
  if (!middle) return null;
  const runs: EqualRun[] = [];
  const push = (x: number, y: number, length: number) => {
    if (length <= 0) return;
    const last = runs[runs.length - 1];
    if (last && last[0] + last[2] === x && last[1] + last[2] === y) runs[runs.length - 1] = [last[0], last[1], last[2] + length];
    else runs.push([x, y, length]);
  };
  push(0, 0, head);
  for (const [x, y, length] of middle) push(x + head, y + head, length);
  push(a.length - tail, b.length - tail, tail);
  return runs;
}

function middleRuns(a: string, b: string, maxEdits: number): EqualRun[] | null {
  const n = a.length;
  const m = b.length;
  if (n === 0 || m === 0) return [];
  const max = Math.min(n + m, maxEdits);
  const offset = max + 1;
  const v = new Int32Array(2 * max + 3);
  // trace[d] holds the furthest x of the diagonals -d-1 … d+1 before step d.
  const trace: Int32Array[] = [];
  for (let d = 0; d <= max; d++) {
    trace.push(v.slice(offset - d - 1, offset + d + 2));
    for (let k = -d; k <= d; k += 2) {
      let x = k === -d || (k !== d && v[offset + k - 1] < v[offset + k + 1]) ? v[offset + k + 1] : v[offset + k - 1] + 1;
      let y = x - k;
      while (x < n && y < m && a.charCodeAt(x) === b.charCodeAt(y)) {
        x++;
        y++;
      }
      v[offset + k] = x;
      if (x >= n && y >= m) return backtrack(trace, n, m);
    }
  }
  return null;
}

function backtrack(trace: Int32Array[], n: number, m: number): EqualRun[] {
  const runs: EqualRun[] = [];
  let x = n;
  let y = m;
  for (let d = trace.length - 1; d >= 0; d--) {
    const at = (k: number) => trace[d][k + d + 1];
    const k = x - y;
    const down = k === -d || (k !== d && at(k - 1) < at(k + 1));
    const prevK = down ? k + 1 : k - 1;
    const prevX = d === 0 ? 0 : at(prevK);
    const prevY = d === 0 ? 0 : prevX - prevK;
    // The snake of this step runs from where the edit left off to (x, y).
    const startX = d === 0 ? 0 : down ? prevX : prevX + 1;
    const length = x - startX;
    if (length > 0) runs.push([startX, y - length, length]);
    x = prevX;
    y = prevY;
  }
  return runs.reverse();
}

/**
 * The position in `b` that an offset in `a` stands for: inside a run of
 * equal characters, the same character; elsewhere (characters only `a`
 * has), the start of the next run, past whatever only `b` has before it.
 */
export function carryOffset(runs: readonly EqualRun[], offset: number, bLength: number): number {
  for (const [x, y, length] of runs) {
    if (offset < x + length) return offset >= x ? y + offset - x : y;
  }
  return bLength;
}

/**
 * The source position of the character at `offset` of a block's rendered
 * text: the source is read without its `hidden` ranges (the syntax the
 * editor does not show), aligned with the rendered text, and the offset
 * carried across. A position next to hidden syntax is the one after it.
 * Null when the texts have nothing in common or differ too much to tell.
 */
export function sourceOffset(rendered: string, offset: number, source: string, hidden: readonly HiddenRange[] = []): number | null {
  const pieces: { at: number; from: number; to: number }[] = [];
  let visible = "";
  let cursor = 0;
  const sorted = [...hidden].sort((p, q) => p[0] - q[0]);
  for (const [from, to] of [...sorted, [source.length, source.length] as const]) {
    if (from > cursor) {
      pieces.push({ at: visible.length, from: cursor, to: from });
      visible += source.slice(cursor, from);
    }
    cursor = Math.max(cursor, to);
  }
  const runs = equalRuns(rendered, visible);
  if (!runs || runs.length === 0) return null;
  const at = carryOffset(runs, Math.max(0, Math.min(offset, rendered.length)), visible.length);
  for (const piece of pieces) {
    if (at < piece.at + piece.to - piece.from) return piece.from + at - piece.at;
  }
  return source.length;
}
