// The name a draft takes from its first heading.

export const DRAFT_NAME_LIMIT = 70;

const FENCE = /^ {0,3}(`{3,}|~{3,})/;

/** Cuts to at most `limit` UTF-16 units without splitting a surrogate pair. */
export function cutUnits(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const code = text.charCodeAt(limit - 1);
  return text.slice(0, code >= 0xd800 && code <= 0xdbff ? limit - 1 : limit);
}

/**
 * The title of the first level 1 to 3 heading outside code fences, with
 * emphasis and link marks removed, at most 70 units; "" when there is none.
 * Closing hashes go only when a blank separates them from the text, so the
 * "#" of "C#" stays.
 */
export function draftTitle(text: string): string {
  let fence: string | null = null;
  for (const line of text.split("\n")) {
    const f = FENCE.exec(line);
    if (fence) {
      if (f && f[1][0] === fence[0] && f[1].length >= fence.length && line.trim() === f[1]) fence = null;
      continue;
    }
    if (f) {
      // A backtick fence whose info string holds a backtick is not a fence.
      if (!(f[1][0] === "`" && line.slice(f[0].length).includes("`"))) fence = f[1];
      continue;
    }
    const m = /^#{1,3}\s+(.+)$/.exec(line);
    if (!m) continue;
    const heading = m[1].replace(/\s+#+\s*$/, "").replace(/^#+\s*$/, "").trim();
    const title = cutUnits(heading.replace(/[*_`[\]]/g, ""), DRAFT_NAME_LIMIT);
    return title;
  }
  return "";
}
