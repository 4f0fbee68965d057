import { describe, expect, it } from "vitest";
import { ShardedMap } from "../sharded-map";

describe("ShardedMap", () => {
  it("holds what a map holds, and counts each key once", () => {
    const m = new ShardedMap<number>();
    const plain = new Map<string, number>();
    for (let i = 0; i < 5000; i++) {
      const key = `block-${(i * 7919) % 3001}`;
      if (i % 5 === 4) expect(m.delete(key)).toBe(plain.delete(key));
      else {
        m.set(key, i);
        plain.set(key, i);
      }
    }
    expect(m.size).toBe(plain.size);
    for (const [key, value] of plain) expect(m.get(key)).toBe(value);
    expect(m.has("block-99999")).toBe(false);
    m.clear();
    expect(m.size).toBe(0);
    expect(m.get("block-1")).toBeUndefined();
  });

  it("drops the oldest entries beside a key, the newest staying", () => {
    const m = new ShardedMap<number>();
    for (let i = 0; i < 2000; i++) m.set(`k${i}`, i);
    const near = m.sizeNear("k1999");
    m.set("k0", 0); // set again: now the newest of its own small map
    m.dropOldestNear("k1999", near - 1);
    expect(m.get("k1999")).toBe(1999);
    expect(m.sizeNear("k1999")).toBe(1);
    expect(m.size).toBe(2000 - (near - 1));
  });
});
