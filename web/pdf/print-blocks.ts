// The print article: block wrappers in source order, a heading kept on the
// same page as the short block that follows it.
import type { BlockKind } from "@/render/blocks";
import type { PdfSettings } from "./settings";

export interface PrintBlock {
  kind: BlockKind;
  /** First source line, 0-based. */
  line: number;
  /** Number of source lines. */
  lines: number;
  /** Sanitised export HTML of the block. */
  html: string;
}

/** Longest block (in source lines) that is kept with the heading before it. */
export const KEEP_WITH_HEADING_LINES = 14;

const hidden: ReadonlySet<BlockKind> = new Set<BlockKind>(["frontmatter", "definitions"]);
const keptAfterHeading: ReadonlySet<BlockKind> = new Set<BlockKind>(["paragraph", "list", "quote", "math"]);

function attr(value: string): string {
  return value.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;");
}

function wrapper(block: PrintBlock): string {
  return `<div class="md-block" data-kind="${attr(block.kind)}" data-line="${block.line}">${block.html}</div>`;
}

export function printBlocks(blocks: readonly PrintBlock[]): string {
  return printBlockParts(blocks).join("");
}

/** The print article's body as its top-level elements' HTML, in order. */
export function printBlockParts(blocks: readonly PrintBlock[]): string[] {
  const shown = blocks.filter((b) => !hidden.has(b.kind));
  const out: string[] = [];
  for (let i = 0; i < shown.length; i++) {
    const block = shown[i];
    const next = shown[i + 1];
    if (block.kind === "heading" && next && keptAfterHeading.has(next.kind) && next.lines <= KEEP_WITH_HEADING_LINES) {
      out.push(`<div class="md-keep">${wrapper(block)}${wrapper(next)}</div>`);
      i++;
    } else {
      out.push(wrapper(block));
    }
  }
  return out;
}

/** Class list of the print article for a preset. */
export function printArticleClass(settings: Pick<PdfSettings, "preset">): string {
  return `md-doc md-print preset-${settings.preset}`;
}
