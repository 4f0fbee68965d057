import { beforeEach, describe, expect, it } from "vitest";
import { fitRenderCache, renderCache, renderCacheKey, RENDER_CACHE_MIN } from "../render-cache";

const base = { remoteImages: false, path: "/d/a.md", diagramVersion: 3, tone: "dark" as const, imageRoot: "" };

describe("renderCacheKey", () => {
  it("carries diagram version and tone only for blocks holding diagrams", () => {
    const para = { key: "paragraph-abc-0", kind: "paragraph" as const, html: "<p>x</p>" };
    const diagram = { key: "diagram-def-0", kind: "diagram" as const, html: `<div class="md-mermaid">` };
    expect(renderCacheKey(para, base)).toBe("paragraph-abc-0|false|/d/a.md|");
    expect(renderCacheKey(para, { ...base, diagramVersion: 9, tone: "light" })).toBe(renderCacheKey(para, base));
    expect(renderCacheKey(diagram, base)).toBe("diagram-def-0|false|/d/a.md|3|dark|");
    expect(renderCacheKey(para, { ...base, path: null, imageRoot: "/pics" })).toBe("paragraph-abc-0|false|null|/pics");
  });
});

describe("renderCache", () => {
  beforeEach(() => renderCache.clear());

  it("evicts least recently used entries, not everything, past its bound", () => {
    for (let i = 0; i < RENDER_CACHE_MIN; i++) renderCache.set(`k${i}`, String(i));
    // The second half is used again: those stay, and the first half makes room.
    const half = RENDER_CACHE_MIN / 2;
    for (let i = half; i < RENDER_CACHE_MIN; i++) renderCache.get(`k${i}`);
    for (let i = 0; i < half / 2; i++) renderCache.set(`new${i}`, "n");
    expect(renderCache.size).toBe(RENDER_CACHE_MIN);
    for (let i = 0; i < half / 2; i++) expect(renderCache.get(`new${i}`)).toBe("n");
    for (let i = half; i < RENDER_CACHE_MIN; i++) expect(renderCache.get(`k${i}`)).toBe(String(i));
    let gone = 0;
    for (let i = 0; i < half; i++) if (renderCache.get(`k${i}`) === undefined) gone++;
    expect(gone).toBe(half / 2);
  });

  it("grows with the document so a long document never thrashes", () => {
    fitRenderCache(5000);
    expect(renderCache.capacity).toBeGreaterThanOrEqual(20000);
  });
});
