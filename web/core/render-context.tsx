"use client";
// The rendering context of the current document: its parse, its check
// findings and the three rendering functions every component uses.
import { createContext, useContext, useEffect, useMemo, useReducer, useRef, useSyncExternalStore, type ReactNode } from "react";
import type { CheckResult } from "@/check/rules";
import { checkOn, isChecking, updateCheck } from "@/check/incremental-check";
import { getDocState, useDocState } from "@/core/store";
import { resolveImage } from "@/core/bridge";
import { frontMatterRoot } from "@/core/image-resolve";
import { parseDocument, type Block, type ParsedDocument } from "@/render/blocks";
import { isPartial, parseInSlices, parseOn, updateParse } from "@/render/incremental-parse";
import { diagramVersion, subscribeDiagrams } from "@/render/diagrams";
import { renderInlineMarkdown, type RenderEnv } from "@/render/engine";
import type { MediaPolicy } from "@/render/media";
import { getSettings, useEffectiveTheme, useSettings } from "@/render/reading";
import { fitRenderCache, renderCache, renderCacheKey } from "@/render/render-cache";
import { nextBatchSize, pageTurn, runInSlices } from "@/render/run-in-slices";
import { sanitizeHtml, sanitizeHtmlMany } from "@/render/sanitize";
import { ShardedMap } from "@/render/sharded-map";
import { shareShownParse, shownBlocksFor } from "@/render/shown-parse";

export type DocumentContext = {
  parsed: ParsedDocument;
  lint: CheckResult;
  /** A block's sanitised HTML, cached. */
  render: (block: Block) => string;
  /** Markdown text → sanitised inline HTML (no paragraph), not cached. */
  inline: (text: string) => string;
  /** Markdown text → sanitised HTML of all its blocks, not cached. */
  preview: (text: string) => string;
};

const Ctx = createContext<DocumentContext | null>(null);

const noDiagrams = () => 0;

/** The check while only the first blocks of a long text are parsed. */
const NOTHING_FOUND: CheckResult = { issues: [], footnotes: [], stray: [] };

/** Texts longer than this are checked a stretch at a time. */
const LONG_TEXT = 200_000;
/** Work per task while a long text is parsed or checked, so that input and frames come between. */
const SLICE_MS = 12;
/**
 * How often the blocks parsed so far are shown while the parse goes on: at
 * least a second apart, and further as they grow, since showing a new result
 * costs the canvas time in step with its blocks.
 */
function showEvery(blocks: number): number {
  return Math.max(1000, blocks / 25);
}

export function DocumentProvider({ children }: { children?: ReactNode }) {
  const source = useDocState((s) => s.source);
  const path = useDocState((s) => s.path);
  const remoteImages = useDocState((s) => s.remoteImages);
  const version = useSyncExternalStore(subscribeDiagrams, diagramVersion, noDiagrams);
  const tone = useEffectiveTheme();
  const reading = useSettings();

  // Each parse starts from the one before: an edit re-parses its own blocks.
  // A long new text shows its first screen first; the rest is parsed, then
  // checked, in short tasks between frames, and shown as it comes. An edit
  // meanwhile moves the parse or the check on to the new text.
  const lastParsed = useRef<ParsedDocument | null>(null);
  const [progress, showProgress] = useReducer((n: number) => n + 1, 0);
  const parsed = useMemo(() => {
    const next = updateParse(lastParsed.current, source, reading, true);
    lastParsed.current = next;
    return next;
    // `progress` asks for what the parse has done so far.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [source, reading, progress]);
  const partial = isPartial(parsed);
  const lastLint = useRef<CheckResult | null>(null);
  const lint = useMemo(() => {
    if (partial) return NOTHING_FOUND;
    const next = updateCheck(lastLint.current, source, undefined, LONG_TEXT, parsed.lines);
    lastLint.current = next;
    return next;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [source, partial, progress, parsed.lines]);
  const checking = isChecking(lint);
  useEffect(() => {
    if (partial) return runInSlices(() => parseOn(parsed, SLICE_MS), showProgress, showEvery(parsed.blocks.length));
    if (checking) return runInSlices(() => checkOn(lint, SLICE_MS), showProgress);
    // `progress`: a slice run that stopped to show progress goes on.
  }, [parsed, partial, lint, checking, source, progress]);
  const imageRoot = useMemo(() => frontMatterRoot(source), [source]);
  // A whole parse is what an export of the same text would parse again.
  useEffect(() => (partial ? undefined : shareShownParse(parsed, source, reading)), [parsed, partial, source, reading]);

  const policy = useMemo<MediaPolicy>(
    () => ({ remoteImages, resolveImage: (src) => resolveImage(src, path), tone }),
    [remoteImages, path, tone],
  );

  // Sanitised HTML per block key while the media policy stands, so a commit
  // looks up each unchanged block without building its cache key again.
  const render = useMemo(() => {
    const keyInput = { remoteImages, path, diagramVersion: version, tone, imageRoot };
    const byKey = new ShardedMap<string>();
    const remember = (block: Block, html: string): void => {
      // Each commit leaves the edited block's old key behind. Clearing the
      // whole memo when it filled up made the next commit render every
      // block of a long document again; the oldest half of the entries
      // beside the new one goes instead, and only after as many edits as
      // the document has blocks.
      if (byKey.size >= renderCache.capacity * 2) byKey.dropOldestNear(block.key, byKey.sizeNear(block.key) >> 1);
      byKey.set(block.key, html);
    };
    const renderBlock = (block: Block): string => {
      let html = byKey.get(block.key);
      if (html === undefined) {
        html = sanitizeHtml(block.html, policy, renderCacheKey(block, keyInput));
        remember(block, html);
      }
      return html;
    };
    // Several blocks at once, as `renderBlock` renders each.
    const many = (blocks: readonly Block[]): string[] => {
      const todo: number[] = [];
      const out = blocks.map((b, i) => {
        const html = byKey.get(b.key);
        if (html === undefined) todo.push(i);
        return html;
      });
      const made = sanitizeHtmlMany(
        todo.map((i) => ({ html: blocks[i].html, key: renderCacheKey(blocks[i], keyInput), balanced: !blocks[i].raw })),
        policy,
      );
      todo.forEach((i, k) => {
        // The same key twice in one call takes the first answer, as one by one would.
        const html = byKey.get(blocks[i].key) ?? made[k];
        remember(blocks[i], html);
        out[i] = html;
      });
      return out as string[];
    };
    // What is ready without work, so a commit's progressive pass starts with every unchanged block done.
    return Object.assign(renderBlock, { peek: (block: Block) => byKey.get(block.key), many });
  }, [policy, remoteImages, path, version, tone, imageRoot]);

  const value = useMemo<DocumentContext>(() => {
    fitRenderCache(parsed.blocks.length);
    return {
      parsed,
      lint,
      render,
      inline: (text) => sanitizeHtml(renderInlineMarkdown(text, { reading }), policy),
      preview: (text) =>
        parseDocument(text, { reading })
          .blocks.map((b) => sanitizeHtml(b.html, policy))
          .join(""),
    };
  }, [parsed, lint, render, policy, reading]);

  return <Ctx.Provider value={value}>{children}</Ctx.Provider>;
}

export function useDocument(): DocumentContext {
  const ctx = useContext(Ctx);
  if (!ctx) throw new Error("useDocument outside DocumentProvider");
  return ctx;
}

export type MathMode = "html" | "mathml";

/**
 * Every block of `source` with its sanitised HTML, for exports and copies:
 * parsed as for export, drawn in the light tone, never cached.
 */
export function renderForExport(source: string, math: MathMode): { block: Block; html: string }[] {
  const policy = exportPolicy();
  return parseDocument(source, { math, exporting: true }).blocks.map((block) => ({ block, html: sanitizeHtml(block.html, policy) }));
}

function exportPolicy(): MediaPolicy {
  const state = getDocState();
  return {
    remoteImages: state.remoteImages,
    resolveImage: (src) => resolveImage(src, state.path),
    tone: "light",
  };
}

/**
 * The blocks of an export parse of `source`. When the screen's parse
 * would give the same blocks (formulas as HTML, line breaks kept as on
 * screen) it is run a piece at a time with the page given its turn between
 * pieces; otherwise the whole text is parsed at once.
 */
async function exportBlocksInSlices(source: string, env: RenderEnv, signal?: AbortSignal): Promise<readonly Block[]> {
  const reading = getSettings();
  if (env.math === "mathml" || reading.exportPreserveLineBreaks !== reading.preserveLineBreaks) return parseDocument(source, env).blocks;
  const between = async () => {
    await pageTurn();
    signal?.throwIfAborted();
  };
  return (await parseInSlices(source, reading, EXPORT_SLICE_MS, between)).blocks;
}

/** Time one slice of the export rendering may take before the page gets its turn. */
export const EXPORT_SLICE_MS = 30;

/**
 * The same as `renderForExport`, with the blocks sanitised a slice at a
 * time and the page given its turn between slices, so a long document never
 * holds the page for the whole of it. The blocks are those the document on
 * screen was drawn from when they are the same (see `shownBlocksFor`), and
 * a block the screen already sanitised under the same media is taken from
 * the render cache; otherwise the parse starts in a task of its own. Within
 * a slice the blocks go through the sanitiser in batches that share one
 * parsed document, sized from the time the last batch took. Rejects once
 * `signal` aborts.
 */
export async function renderForExportInSlices(
  source: string,
  math: MathMode,
  signal?: AbortSignal,
): Promise<{ block: Block; html: string }[]> {
  signal?.throwIfAborted();
  // The parse of the whole text gets a task of its own, not the caller's.
  await pageTurn();
  signal?.throwIfAborted();
  const env: RenderEnv = { math, exporting: true };
  const blocks = shownBlocksFor(source, env) ?? (await exportBlocksInSlices(source, env, signal));
  performance.mark("pdf:export-parsed");
  const policy = exportPolicy();
  const state = getDocState();
  // The screen's cache keys: the same key, the same sanitised HTML under the export's media.
  const keyInput = {
    remoteImages: policy.remoteImages,
    path: state.path,
    diagramVersion: diagramVersion(),
    tone: policy.tone,
    imageRoot: frontMatterRoot(source),
  };
  const out: { block: Block; html: string }[] = [];
  let batch = 4;
  let sliceStart = performance.now();
  while (out.length < blocks.length) {
    if (performance.now() - sliceStart >= EXPORT_SLICE_MS) {
      await pageTurn();
      signal?.throwIfAborted();
      sliceStart = performance.now();
    }
    const started = performance.now();
    const some = blocks.slice(out.length, out.length + batch);
    const html = sanitizeHtmlMany(
      some.map((block) => ({ html: block.html, key: renderCacheKey(block, keyInput), balanced: !block.raw })),
      policy,
    );
    some.forEach((block, i) => out.push({ block, html: html[i] }));
    batch = nextBatchSize(batch, performance.now() - started, EXPORT_SLICE_MS);
  }
  return out;
}
