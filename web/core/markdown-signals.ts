// Tells pasted plain text that is already Markdown from text that is not.

/** Eight patterns that each mark a plain text as Markdown already. */
export const markdownSignals: readonly RegExp[] = [
  /^#{1,6}[ \t]/m, // heading
  /^[ \t]*[-*+][ \t]/m, // bullet
  /^[ \t]*\d+\.[ \t]/m, // numbered item
  /```/, // code fence
  /\*\*[^*\n]+\*\*/, // strong
  /\[[^\]\n]*\]\([^)\n]*\)/, // link
  /^\|.*\|[ \t]*$/m, // table row
  /^>[ \t]/m, // quote
];

/** How many of the signals the text shows. */
export function markdownSignalCount(text: string): number {
  let count = 0;
  for (const signal of markdownSignals) if (signal.test(text)) count++;
  return count;
}

const RICH_TAG = /<(?:h[1-6]|ul|ol|table|pre|strong|em|a|blockquote)\b/i;

/** True when the HTML holds structure worth converting (headings, lists, tables, …). */
export function hasStructureTags(html: string): boolean {
  return RICH_TAG.test(html);
}
