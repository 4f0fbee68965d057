// Sanitised block HTML by render key, least recently used first out (among
// the keys of one small map, see sharded-map.ts). The bound follows the
// largest document seen so that scrolling a long document never evicts
// blocks it is about to show again.
import type { Block } from "./blocks";
import { ShardedMap } from "./sharded-map";

export const RENDER_CACHE_MIN = 4000;
/** Room per block of the largest document: both tones and both remote settings. */
const PER_BLOCK = 4;

let capacity = RENDER_CACHE_MIN;
const entries = new ShardedMap<string>();

export const renderCache = {
  get(key: string): string | undefined {
    const hit = entries.get(key);
    if (hit !== undefined) {
      entries.delete(key);
      entries.set(key, hit);
    }
    return hit;
  },
  set(key: string, html: string): void {
    entries.delete(key);
    entries.set(key, html);
    // The newest entry stays: only those before it in its small map go.
    if (entries.size > capacity) entries.dropOldestNear(key, Math.min(entries.size - capacity, entries.sizeNear(key) - 1));
  },
  get size(): number {
    return entries.size;
  },
  get capacity(): number {
    return capacity;
  },
  clear(): void {
    entries.clear();
  },
};

/** Makes sure a document of `blocks` blocks fits, with room to spare. */
export function fitRenderCache(blocks: number): void {
  capacity = Math.max(capacity, RENDER_CACHE_MIN, blocks * PER_BLOCK);
}

export function holdsDiagram(block: Pick<Block, "kind" | "html">): boolean {
  return block.kind === "diagram" || block.html.includes("md-mermaid");
}

export type RenderKeyInput = {
  remoteImages: boolean;
  path: string | null;
  diagramVersion: number;
  tone: "light" | "dark";
  /** The front-matter image root: it changes where local images resolve. */
  imageRoot: string;
};

/**
 * The cache key of a block. Only blocks holding diagrams carry the diagram
 * version and tone, so a finished drawing re-renders those blocks alone.
 */
export function renderCacheKey(block: Pick<Block, "key" | "kind" | "html">, k: RenderKeyInput): string {
  const parts = [block.key, String(k.remoteImages), k.path ?? "null"];
  if (holdsDiagram(block)) parts.push(String(k.diagramVersion), k.tone);
  parts.push(k.imageRoot);
  return parts.join("|");
}
