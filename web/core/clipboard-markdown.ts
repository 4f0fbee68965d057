// Turns clipboard contents into the Markdown of a new document.
import type TurndownService from "turndown";
import { hasStructureTags, markdownSignalCount } from "./markdown-signals";

let converter: Promise<TurndownService> | null = null;

// The converter is large and needed only when pasting, so it loads on first use.
function loadConverter(): Promise<TurndownService> {
  converter ??= Promise.all([import("turndown"), import("turndown-plugin-gfm")]).then(([turndown, plugin]) => {
    const Service = turndown.default;
    const service = new Service({
      headingStyle: "atx",
      codeBlockStyle: "fenced",
      bulletListMarker: "-",
      emDelimiter: "*",
      hr: "---",
    });
    service.use(plugin.gfm);
    return service;
  }).catch((error: unknown) => {
    converter = null;
    throw error;
  });
  return converter;
}

/**
 * The plain text when there is no HTML, when the text already reads as
 * Markdown (two signals or more), or when the HTML has no structure; else
 * the HTML converted to Markdown.
 */
export async function clipboardToMarkdown(html: string | null | undefined, text: string): Promise<string> {
  if (!html) return text;
  if (markdownSignalCount(text) >= 2) return text;
  if (!hasStructureTags(html)) return text;
  const service = await loadConverter();
  return service.turndown(html);
}
