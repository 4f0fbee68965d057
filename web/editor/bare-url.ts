/**
 * The address of a paragraph that is nothing but a web address (optionally
 * in angle brackets), else null. Schemes must be lower case, as the engine
 * only links those.
 */
export function bareUrl(text: string): string | null {
  const match = /^<?(https?:\/\/[^\s<>]+)>?$/.exec(text.trim());
  return match ? match[1] : null;
}
