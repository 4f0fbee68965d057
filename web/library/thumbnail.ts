// The small rendered first page a library card shows. It needs the whole
// Markdown renderer, so the cards load it on their own after the first paint.
import { parseDocument } from "@/render/blocks";
import { sanitizeHtml } from "@/render/sanitize";
import type { MediaPolicy } from "@/render/media";

const THUMB_BLOCKS = 14;
const DROPPED = new Set(["frontmatter", "definitions", "footnotes"]);
const THUMB_POLICY: MediaPolicy = { remoteImages: false, resolveImage: () => null, tone: "light" };

/** The HTML of a preview's first blocks, sanitised, with diagrams as a code stub. */
export function thumbnailHtml(preview: string): string {
  return parseDocument(preview)
    .blocks.filter((b) => !DROPPED.has(b.kind))
    .slice(0, THUMB_BLOCKS)
    .map((b) => (b.kind === "diagram" ? '<pre class="md-code"><code>diagram</code></pre>' : sanitizeHtml(b.html, THUMB_POLICY)))
    .join("");
}
