// Pure helpers of the chapters rail and panel.
import type { HeadingEntry } from "@/render/blocks";
import { WORDS_PER_MINUTE } from "@/library/format";

export const RAIL_LIMIT = 32;

/** The rail's headings: the two top levels present, the first 32 of them. */
export function railHeadings(headings: readonly HeadingEntry[]): HeadingEntry[] {
  if (!headings.length) return [];
  const levels = [...new Set(headings.map((h) => h.level))].sort((a, b) => a - b).slice(0, 2);
  return headings.filter((h) => levels.includes(h.level)).slice(0, RAIL_LIMIT);
}

/** The line of the current heading: the last listed one at or before `section`. */
export function currentHeadingLine(headings: readonly HeadingEntry[], section: number | null): number | null {
  if (section == null) return null;
  let line: number | null = null;
  for (const h of headings) if (h.line <= section) line = h.line;
  return line;
}

export function topLevel(headings: readonly HeadingEntry[]): number {
  return headings.reduce((min, h) => Math.min(min, h.level), 6);
}

/** "1 word · 1 min read", "460 words · 2 min read". */
export function readingFooter(words: number, locale?: string): string {
  const count = new Intl.NumberFormat(locale).format(words);
  const minutes = Math.max(1, Math.round(words / WORDS_PER_MINUTE));
  return `${count} ${words === 1 ? "word" : "words"} · ${minutes} min read`;
}
