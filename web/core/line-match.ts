// Which lines of a new text are unchanged lines of an old one, fast enough for
// megabyte files: common ends are trimmed, lines found once on each side
// anchor the rest (their longest ordered run), and the stretches between
// anchors are matched the same way; a small stretch left without anchors is
// matched line by line. Lines nothing matches count as new.

/** Stretches smaller than this (old lines × new lines) are matched exactly. */
export const EXACT_MATCH_CELLS = 250_000;

/**
 * For every line of `b`, the index of the line of `a` it is kept from, or -1
 * for a line that is new. Matches keep their order on both sides.
 */
export function matchLines(a: readonly string[], b: readonly string[]): Int32Array {
  const match = new Int32Array(b.length).fill(-1);
  const work: [number, number, number, number][] = [[0, a.length, 0, b.length]];
  while (work.length > 0) {
    let [a0, a1, b0, b1] = work.pop()!;
    while (a0 < a1 && b0 < b1 && a[a0] === b[b0]) match[b0++] = a0++;
    while (a0 < a1 && b0 < b1 && a[a1 - 1] === b[b1 - 1]) match[--b1] = --a1;
    if (a0 === a1 || b0 === b1) continue;
    const anchors = uniqueAnchors(a, a0, a1, b, b0, b1);
    if (anchors.length === 0) {
      if ((a1 - a0) * (b1 - b0) <= EXACT_MATCH_CELLS) matchExactly(a, a0, a1, b, b0, b1, match);
      continue;
    }
    let pa = a0;
    let pb = b0;
    for (const [ia, ib] of anchors) {
      match[ib] = ia;
      if (ia > pa && ib > pb) work.push([pa, ia, pb, ib]);
      pa = ia + 1;
      pb = ib + 1;
    }
    if (a1 > pa && b1 > pb) work.push([pa, a1, pb, b1]);
  }
  return match;
}

/** Lines that occur once in each range, as [a index, b index], longest run in order on both sides. */
function uniqueAnchors(
  a: readonly string[], a0: number, a1: number,
  b: readonly string[], b0: number, b1: number,
): [number, number][] {
  // For each line text: where it was seen in a (or -2 when more than once) and in b.
  const seen = new Map<string, { ia: number; ib: number }>();
  for (let i = a0; i < a1; i++) {
    const s = seen.get(a[i]);
    if (s) s.ia = -2;
    else seen.set(a[i], { ia: i, ib: -1 });
  }
  const pairs: [number, number][] = [];
  for (let j = b0; j < b1; j++) {
    const s = seen.get(b[j]);
    if (!s) continue;
    s.ib = s.ib === -1 ? j : -2;
  }
  for (let j = b0; j < b1; j++) {
    const s = seen.get(b[j]);
    if (s && s.ia >= 0 && s.ib === j) pairs.push([s.ia, j]);
  }
  return longestIncreasing(pairs);
}

/** The longest run of pairs (already ordered by b) whose a indexes increase. O(n log n). */
function longestIncreasing(pairs: [number, number][]): [number, number][] {
  const tails: number[] = []; // index into pairs of the smallest tail of each run length
  const prev = new Int32Array(pairs.length).fill(-1);
  for (let k = 0; k < pairs.length; k++) {
    const v = pairs[k][0];
    let lo = 0;
    let hi = tails.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (pairs[tails[mid]][0] < v) lo = mid + 1;
      else hi = mid;
    }
    if (lo > 0) prev[k] = tails[lo - 1];
    tails[lo] = k;
  }
  const out: [number, number][] = [];
  for (let k = tails.length > 0 ? tails[tails.length - 1] : -1; k >= 0; k = prev[k]) out.push(pairs[k]);
  return out.reverse();
}

/**
 * The most matches two small ranges allow, written into `match`. Among equal
 * counts it takes the one whose stretches between matches hold as many old
 * lines as new ones wherever it can: a line nobody touched then keeps its
 * place beside the edited lines around it, instead of being taken for an
 * equal line further on (whose break and bytes are not its own).
 */
function matchExactly(
  a: readonly string[], a0: number, a1: number,
  b: readonly string[], b0: number, b1: number,
  match: Int32Array,
): void {
  const n = a1 - a0;
  const m = b1 - b0;
  const w = m + 1;
  // Score from each cell onwards: one match outweighs every unpaired line
  // there can be (n + m); each line left unpaired in a stretch costs 1.
  const K = n + m + 1;
  const score = new Int32Array((n + 1) * w);
  for (let j = 0; j < m; j++) score[n * w + j] = -(m - j);
  for (let i = n - 1; i >= 0; i--) {
    const ai = a[a0 + i];
    score[i * w + m] = -(n - i);
    for (let j = m - 1; j >= 0; j--) {
      const diagonal = score[(i + 1) * w + j + 1] + (ai === b[b0 + j] ? K : 0);
      score[i * w + j] = Math.max(diagonal, score[(i + 1) * w + j] - 1, score[i * w + j + 1] - 1);
    }
  }
  let i = 0;
  let j = 0;
  while (i < n && j < m) {
    const here = score[i * w + j];
    const same = a[a0 + i] === b[b0 + j];
    if (here === score[(i + 1) * w + j + 1] + (same ? K : 0)) {
      if (same) match[b0 + j] = a0 + i;
      i++;
      j++;
    } else if (here === score[(i + 1) * w + j] - 1) i++;
    else j++;
  }
}
