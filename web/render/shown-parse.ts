// The parse the document on screen was drawn from. An export of the same
// text under the same preferences would parse it into the very same blocks,
// so it starts from these instead of parsing a long text again in one go.
import type { Block, ParsedDocument } from "./blocks";
import type { RenderEnv } from "./engine";
import { getSettings, type ReadingSettings } from "./reading";

interface ShownParse {
  parsed: ParsedDocument;
  source: string;
  reading: ReadingSettings;
}

let shown: ShownParse | null = null;

/**
 * Keeps `parsed`, the whole parse of `source` under `reading`, for exports;
 * answers the function that lets it go (unless a newer one replaced it).
 */
export function shareShownParse(parsed: ParsedDocument, source: string, reading: ReadingSettings): () => void {
  const mine: ShownParse = { parsed, source, reading };
  shown = mine;
  return () => {
    if (shown === mine) shown = null;
  };
}

/**
 * The blocks the shown parse holds when a parse of `source` with `env`
 * gives the same ones: the same text and preferences, formulas as HTML and,
 * for an export, line breaks kept as on screen. Null otherwise.
 */
export function shownBlocksFor(source: string, env: RenderEnv): readonly Block[] | null {
  if (!shown || shown.source !== source) return null;
  const reading = env.reading ?? getSettings();
  if (reading !== shown.reading || env.math === "mathml") return null;
  if (env.exporting && reading.exportPreserveLineBreaks !== reading.preserveLineBreaks) return null;
  return shown.parsed.blocks;
}
