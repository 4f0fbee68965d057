/**
 * The least of a run of integers, for any stretch of them, in time growing
 * with the logarithm of their count: a tree of minimums over the values,
 * built once in linear time.
 */
export class RangeMin {
  private readonly size: number;
  private readonly tree: Int32Array;

  constructor(values: ArrayLike<number>) {
    const n = values.length;
    this.size = n;
    this.tree = new Int32Array(2 * n);
    for (let i = 0; i < n; i++) this.tree[n + i] = values[i];
    for (let i = n - 1; i > 0; i--) this.tree[i] = Math.min(this.tree[2 * i], this.tree[2 * i + 1]);
  }

  /** The least value in [from, to), or the largest 32-bit integer when the stretch is empty. */
  min(from: number, to: number): number {
    let least = 0x7fffffff;
    for (let l = Math.max(from, 0) + this.size, r = Math.min(to, this.size) + this.size; l < r; l >>= 1, r >>= 1) {
      if (l & 1) least = Math.min(least, this.tree[l++]);
      if (r & 1) least = Math.min(least, this.tree[--r]);
    }
    return least;
  }
}
