"use client";
// The rendering context of the current document: its parse, its check
// findings and the three rendering functions every component uses.
import { createContext, useContext, useMemo, useSyncExternalStore, type ReactNode } from "react";
import { checkDocument, type CheckResult } from "@/check/rules";
import { getDocState, useDocState } from "@/shell/store";
import { resolveImage } from "@/shell/bridge";
import { frontMatterRoot } from "@/shell/image-resolve";
import { parseDocument, type Block, type ParsedDocument } from "./blocks";
import { diagramVersion, subscribeDiagrams } from "./diagrams";
import { renderInlineMarkdown, type RenderEnv } from "./engine";
import type { MediaPolicy } from "./media";
import { useEffectiveTheme, useSettings } from "./reading";
import { fitRenderCache, renderCacheKey } from "./render-cache";
import { sanitizeHtml } from "./sanitize";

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

export function DocumentProvider({ children }: { children?: ReactNode }) {
  const source = useDocState((s) => s.source);
  const path = useDocState((s) => s.path);
  const remoteImages = useDocState((s) => s.remoteImages);
  const version = useSyncExternalStore(subscribeDiagrams, diagramVersion, noDiagrams);
  const tone = useEffectiveTheme();
  const reading = useSettings();

  const parsed = useMemo(() => parseDocument(source, { reading }), [source, reading]);
  const lint = useMemo(() => checkDocument(source), [source]);
  const imageRoot = useMemo(() => frontMatterRoot(source), [source]);


  const value = useMemo<DocumentContext>(() => {
    const policy: MediaPolicy = {
      remoteImages,
      resolveImage: (src) => resolveImage(src, path),
      tone,
    };
    const keyInput = { remoteImages, path, diagramVersion: version, tone, imageRoot };
    fitRenderCache(parsed.blocks.length);
    return {
      parsed,
      lint,
      render: (block) => sanitizeHtml(block.html, policy, renderCacheKey(block, keyInput)),
      inline: (text) => sanitizeHtml(renderInlineMarkdown(text, { reading }), policy),
      preview: (text) =>
        parseDocument(text, { reading })
          .blocks.map((b) => sanitizeHtml(b.html, policy))
          .join(""),
    };
  }, [parsed, lint, remoteImages, path, version, tone, reading, imageRoot]);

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
  const state = getDocState();
  const env: RenderEnv = { math, exporting: true };
  const policy: MediaPolicy = {
    remoteImages: state.remoteImages,
    resolveImage: (src) => resolveImage(src, state.path),
    tone: "light",
  };
  return parseDocument(source, env).blocks.map((block) => ({ block, html: sanitizeHtml(block.html, policy) }));
}
