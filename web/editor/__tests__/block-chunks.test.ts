import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { CHUNK_FROM, MAX_CHUNK, MIN_CHUNK, chunkStarts, chunkStartsAfter, type ChunkBlock } from "../block-chunks";

const KINDS = ["paragraph", "heading", "list", "code", "table", "details", "quote"];
const blocksOf = (ids: readonly number[], kinds: readonly number[]): ChunkBlock[] =>
  ids.map((id) => ({ key: `b-${id}`, kind: KINDS[kinds[id % kinds.length] % KINDS.length] }));

/** Chunks as lists of block keys. */
function groups(blocks: readonly ChunkBlock[]): string[][] {
  const starts = chunkStarts(blocks);
  return starts.map((s, i) => blocks.slice(s, starts[i + 1] ?? blocks.length).map((b) => b.key));
}

describe("chunk cuts", () => {
  it("leaves short documents whole and bounds every chunk of a long one", () => {
    expect(chunkStarts(blocksOf([...Array(CHUNK_FROM - 1).keys()], [0]))).toEqual([]);
    fc.assert(
      fc.property(fc.array(fc.nat(6), { minLength: 1, maxLength: 20 }), fc.integer({ min: CHUNK_FROM, max: 3000 }), (kinds, n) => {
        const blocks = blocksOf([...Array(n).keys()], kinds);
        const starts = chunkStarts(blocks);
        expect(starts[0]).toBe(0);
        starts.forEach((s, i) => {
          const size = (starts[i + 1] ?? n) - s;
          if (i + 1 < starts.length) expect(size).toBeGreaterThanOrEqual(MIN_CHUNK);
          expect(size).toBeLessThanOrEqual(MAX_CHUNK * 2);
          if (s > 0 && s - (starts[i - 1] ?? 0) < MAX_CHUNK) expect(blocks[s - 1].kind).not.toBe("heading");
        });
      }),
      { numRuns: 60 },
    );
  });

  it("an insertion or deletion moves only the chunks next to it", () => {
    fc.assert(
      fc.property(
        fc.array(fc.nat(6), { minLength: 1, maxLength: 12 }),
        fc.integer({ min: 400, max: 2000 }),
        fc.double({ min: 0, max: 1, noNaN: true }),
        fc.boolean(),
        (kinds, n, where, insert) => {
          const ids = [...Array(n).keys()];
          const at = Math.min(n - 1, Math.floor(where * n));
          const changed = insert ? [...ids.slice(0, at), 100_000, ...ids.slice(at)] : [...ids.slice(0, at), ...ids.slice(at + 1)];
          const before = groups(blocksOf(ids, kinds)).map((g) => g.join());
          const after = new Set(groups(blocksOf(changed, kinds)).map((g) => g.join()));
          const lost = before.filter((g) => !after.has(g)).length;
          expect(lost).toBeLessThanOrEqual(3);
        },
      ),
      { numRuns: 200 },
    );
  });
});

describe("cuts after an edit", () => {
  it("equal the cuts of the edited list made from scratch", () => {
    fc.assert(
      fc.property(
        fc.array(fc.nat(6), { minLength: 1, maxLength: 12 }),
        fc.integer({ min: CHUNK_FROM - 20, max: 1500 }),
        fc.array(fc.record({ at: fc.double({ min: 0, max: 1, noNaN: true }), removed: fc.nat(40), added: fc.nat(40), kind: fc.nat(6) }), {
          minLength: 1,
          maxLength: 4,
        }),
        (kinds, n, edits) => {
          let ids = [...Array(n).keys()];
          let blocks = blocksOf(ids, kinds);
          let starts = chunkStarts(blocks);
          let fresh = 1_000_000;
          for (const e of edits) {
            const at = Math.floor(e.at * ids.length);
            const added = Array.from({ length: e.added }, () => fresh++);
            ids = [...ids.slice(0, at), ...added, ...ids.slice(at + e.removed)];
            // An edit may also change a kept block's kind (a paragraph made a heading).
            const next = blocksOf(ids, kinds).map((b, i) => (i === at && e.kind === 1 ? { ...b, kind: "heading" } : b));
            const incremental = chunkStartsAfter(blocks, starts, next);
            expect(incremental).toEqual(chunkStarts(next));
            blocks = next;
            starts = incremental;
          }
        },
      ),
      { numRuns: 300 },
    );
  });
});
