// Emoji shortcodes: the full gemoji-derived table shipped with markdown-it-emoji
// (1,903 shortcodes, aliases as keys of their own, in the data set's order).
import fullTable from "markdown-it-emoji/lib/data/full.mjs";

/** Shortcode (without colons) → emoji text. A Map, so "constructor" or "__proto__" never match. */
export const emojiShortcodes: ReadonlyMap<string, string> = new Map(Object.entries(fullTable));

/** Characters a shortcode may hold. */
export const shortcodePattern = /^[a-z0-9_+-]+$/;

/** The emoji for a shortcode, or undefined when the table has no such key. */
export function emojiFor(name: string): string | undefined {
  return emojiShortcodes.get(name);
}
