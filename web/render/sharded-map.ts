// A map from strings kept as many small maps, one chosen by a hash of the
// key. The engine's own map copies its whole table whenever it doubles: at
// the hundred thousand entries and more of a long draft (an entry per block)
// that one insertion took hundreds of milliseconds on a busy machine, in
// the middle of drawing the draft. A small map doubles in no time.

const SHARDS = 64;

function shardOf(key: string): number {
  let h = 0x811c9dc5;
  for (let i = 0; i < key.length; i++) h = Math.imul(h ^ key.charCodeAt(i), 0x01000193);
  return (h >>> 0) & (SHARDS - 1);
}

export class ShardedMap<V> {
  private readonly shards: (Map<string, V> | undefined)[] = new Array(SHARDS);
  private count = 0;

  get size(): number {
    return this.count;
  }

  get(key: string): V | undefined {
    return this.shards[shardOf(key)]?.get(key);
  }

  has(key: string): boolean {
    return this.shards[shardOf(key)]?.has(key) ?? false;
  }

  set(key: string, value: V): this {
    const shard = (this.shards[shardOf(key)] ??= new Map());
    const before = shard.size;
    shard.set(key, value);
    this.count += shard.size - before;
    return this;
  }

  delete(key: string): boolean {
    const gone = this.shards[shardOf(key)]?.delete(key) ?? false;
    if (gone) this.count--;
    return gone;
  }

  clear(): void {
    this.shards.fill(undefined);
    this.count = 0;
  }

  /** Entries in the small map that holds `key` (or would). */
  sizeNear(key: string): number {
    return this.shards[shardOf(key)]?.size ?? 0;
  }

  /**
   * Deletes the `n` entries set longest ago among those that share the
   * small map of `key`; every key ages in its own small map, which serves as
   * a sample of the whole.
   */
  dropOldestNear(key: string, n: number): void {
    const shard = this.shards[shardOf(key)];
    if (!shard) return;
    for (const old of shard.keys()) {
      if (n-- <= 0) break;
      shard.delete(old);
      this.count--;
    }
  }
}
