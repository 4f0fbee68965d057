// Scanning inside one line: the character test and ranges every scanner
// uses, and what the check finds there: images, the citation markers
// assistants leave, footnote references and definitions, tracking tags.
// Each runs in time linear in the line, like every scanner of the check.
/** Character ranges [start, end) inside one line. */
export type Range = [number, number];

/** JavaScript's \s: the space, tab and every other Unicode space or line break. */
export function isSpace(ch: string | undefined): boolean {
  return ch !== undefined && isSpaceCode(ch.charCodeAt(0));
}

export function isSpaceCode(c: number): boolean {
  if (c < 128) return c === 32 || (c >= 9 && c <= 13);
  return (
    c === 0xa0 ||
    c === 0x1680 ||
    (c >= 0x2000 && c <= 0x200a) ||
    c === 0x2028 ||
    c === 0x2029 ||
    c === 0x202f ||
    c === 0x205f ||
    c === 0x3000 ||
    c === 0xfeff
  );
}

export interface ImageMatch {
  start: number;
  end: number;
  source: string;
}

/** The first index at or after `p` that is not white space, or the line's length. */
function solidFrom(line: string, p: number): number {
  const n = line.length;
  while (p < n && isSpaceCode(line.charCodeAt(p))) p++;
  return p;
}

/** The first ")", ">" or white space at or after `p`, or the line's length. */
function sourceEndFrom(line: string, p: number): number {
  const n = line.length;
  for (; p < n; p++) {
    const c = line.charCodeAt(p);
    if (c === 41 || c === 62 || isSpaceCode(c)) return p;
  }
  return n;
}

/**
 * The end of `(?:\s+(?:"[^"]*"|'[^']*'))?\s*\)` starting at a position, or
 * -1. Asked at positions that grow, as from one opener to the next, it
 * remembers its searches, so that the line is read once in all: a long run of
 * openers that never close costs one pass, not one per opener.
 */
class ImageTail {
  private solidAsked = -1;
  private solid = -1;
  private quoteAsked = [-1, -1];
  private quote = [-1, -1];
  private afterAsked = -1;
  private after = -1;

  constructor(private readonly line: string) {}

  end(p: number): number {
    const line = this.line;
    const n = line.length;
    if (p >= n) return -1;
    const c = line.charCodeAt(p);
    // Most asks stand on their answer: no white space, so no title.
    if (!isSpaceCode(c)) return c === 41 ? p + 1 : -1;
    if (p < this.solidAsked || p > this.solid) {
      this.solidAsked = p;
      this.solid = solidFrom(line, p);
    }
    const w = this.solid;
    if (w >= n) return -1;
    const q = line.charCodeAt(w);
    if (q === 34 || q === 39) {
      const k = q === 34 ? 0 : 1;
      if (w + 1 < this.quoteAsked[k] || w + 1 > this.quote[k]) {
        this.quoteAsked[k] = w + 1;
        const at = line.indexOf(q === 34 ? '"' : "'", w + 1);
        this.quote[k] = at === -1 ? n : at;
      }
      const close = this.quote[k];
      if (close < n) {
        if (close + 1 < this.afterAsked || close + 1 > this.after) {
          this.afterAsked = close + 1;
          this.after = solidFrom(line, close + 1);
        }
        const r = this.after;
        if (r < n && line.charCodeAt(r) === 41) return r + 1;
      }
    }
    return q === 41 ? w + 1 : -1;
  }
}

/**
 * Every image `![alt](source "title")` in the line, left to right, as the
 * pattern
 *   !\[([^\]]*)\]\(\s*<?([^)\s>]*)>?(?:\s+(?:"[^"]*"|'[^']*'))?\s*\)
 * would find them with a global search, in one pass over the line: every
 * search below is asked at positions that only grow from one opener to the
 * next, and remembers its last answer.
 */
export function findImages(line: string): ImageMatch[] {
  const found: ImageMatch[] = [];
  const n = line.length;
  let i = line.indexOf("![");
  if (i === -1) return found;
  const tailAfter = new ImageTail(line);
  const tailOpen = new ImageTail(line);
  let bracket = -1;
  let solidAsked = -1;
  let solid = -1;
  let stopAsked = -1;
  let stop = -1;

  // Read character by character: on a long run of short openers, a call to
  // indexOf per opener costs more than the characters between them.
  while (i < n) {
    // The alt text runs to the first "]".
    if (bracket < i + 2) {
      bracket = i + 2;
      while (bracket < n && line.charCodeAt(bracket) !== 93) bracket++;
      // No "]" is left, so no later opener can match either.
      if (bracket === n) break;
    }
    const close = bracket;
    let matched = -1;
    let source = "";
    if (line.charCodeAt(close + 1) === 40) {
      const open = close + 2;
      let s0 = open;
      if (open < n && isSpaceCode(line.charCodeAt(open))) {
        if (open < solidAsked || open > solid) {
          solidAsked = open;
          solid = solidFrom(line, open);
        }
        s0 = solid;
      }
      const s1 = line.charCodeAt(s0) === 60 ? s0 + 1 : s0;
      if (s1 < stopAsked || s1 > stop) {
        stopAsked = s1;
        stop = sourceEndFrom(line, s1);
      }
      const e = stop;
      // Neither ")" nor white space is left: no later opener can close.
      if (e === n) break;
      const after = line.charCodeAt(e) === 62 ? e + 1 : e;
      matched = tailAfter.end(after);
      // Cut only for a match: most openers of a long damaged line find none.
      if (matched !== -1) source = line.slice(s1, e);
      // The pattern can also give the leading spaces back to read a quoted
      // title after an empty source: `![a]( "a b")`.
      if (matched === -1 && s0 > open && (line.charCodeAt(s0) === 34 || line.charCodeAt(s0) === 39)) {
        matched = tailOpen.end(open);
        source = "";
      }
    }
    if (matched !== -1) found.push({ start: i, end: matched, source });
    // After a match the search goes on past it; after a failure, past the
    // "]": every opener before it reads the same alt end and fails alike.
    i = matched !== -1 ? matched : close + 1;
    while (i < n - 1 && !(line.charCodeAt(i) === 33 && line.charCodeAt(i + 1) === 91)) i++;
    if (i >= n - 1) break;
  }
  return found;
}

const cjkSpecial = /^(?:cite)?(?:turn\d+[a-z]+\d+)+$/;

const cjkNumeric = /^\d+(?:[:,\-–]\d+)*$/;

/**
 * Lenticular-bracket citations left by chat assistants: "【4†source】",
 * "【12:3†L1-L9】", "【3】", "【citeturn0search1】". Ordinary CJK text in the same
 * brackets ("【重要】") is the writer's own and is not matched.
 */
function lenticularMarkers(line: string, out: Range[]): void {
  let i = line.indexOf("【");
  let nextClose = -1;
  while (i !== -1) {
    if (nextClose <= i) nextClose = line.indexOf("】", i + 1);
    if (nextClose === -1) return;
    // Measure before slicing: many openers can share one far-away bracket.
    const inner = nextClose - i - 1 <= 80 ? line.slice(i + 1, nextClose) : null;
    if (inner !== null && !inner.includes("\n") && !inner.includes("【") && isAssistantCitation(inner)) {
      out.push([i, nextClose + 1]);
      i = line.indexOf("【", nextClose + 1);
    } else {
      i = line.indexOf("【", i + 1);
    }
  }
}

function isAssistantCitation(inner: string): boolean {
  return inner.includes("†") || cjkNumeric.test(inner) || cjkSpecial.test(inner);
}

/** Private-use citation brackets U+E200 … U+E201. */
function privateUseMarkers(line: string, out: Range[]): void {
  let i = line.indexOf("\uE200");
  let nextClose = -1;
  while (i !== -1) {
    if (nextClose <= i) nextClose = line.indexOf("\uE201", i + 1);
    if (nextClose === -1) return;
    out.push([i, nextClose + 1]);
    i = line.indexOf("\uE200", nextClose + 1);
  }
}

const oaicite = /(?::contentReference)?\[oaicite:\d+\](?:\{index=\d+\})?/g;

const citeTurn = /\bcite(?:turn\d+[a-z]+\d+)+/g;

function patternMarkers(line: string, pattern: RegExp, out: Range[]): void {
  pattern.lastIndex = 0;
  for (const m of line.matchAll(pattern)) out.push([m.index, m.index + m[0].length]);
}

/** Citation-marker ranges: the four kinds, each kind left to right. */
export function findCitationMarkers(line: string): Range[] {
  const out: Range[] = [];
  if (line.includes("【")) lenticularMarkers(line, out);
  if (line.includes("\uE200")) privateUseMarkers(line, out);
  if (line.includes("oaicite:")) patternMarkers(line, oaicite, out);
  if (line.includes("cite")) patternMarkers(line, citeTurn, out);
  return out;
}

export interface FootnoteRef {
  label: string;
  start: number;
  end: number;
}

/** Footnote references `[^label]` not followed by ":", as `\[\^([^\]\s]+)\](?!:)` finds them. */
export function findFootnoteRefs(line: string): FootnoteRef[] {
  const out: FootnoteRef[] = [];
  let i = line.indexOf("[^");
  let stop = -1;
  const n = line.length;
  while (i !== -1) {
    // The label runs to the first "]" or white space; queries only move right.
    if (stop < i + 2) {
      stop = i + 2;
      while (stop < n) {
        const c = line.charCodeAt(stop);
        if (c === 93 || isSpaceCode(c)) break;
        stop++;
      }
    }
    if (stop > i + 2 && line.charCodeAt(stop) === 93 && line.charCodeAt(stop + 1) !== 58) {
      out.push({ label: line.slice(i + 2, stop), start: i, end: stop + 1 });
      i = line.indexOf("[^", stop + 1);
    } else if (stop > i + 2) {
      // Every opener before `stop` reads the same label end and fails alike.
      i = line.indexOf("[^", stop);
    } else {
      i = line.indexOf("[^", i + 1);
    }
  }
  return out;
}

export interface FootnoteDef {
  label: string;
  text: string;
}

/**
 * A footnote definition `[^label]: text` at the start of the line. Block-quote
 * markers and list markers in front of it are passed over, because a
 * definition inside a quote or a list item defines the footnote too.
 */
export function parseFootnoteDef(line: string): FootnoteDef | null {
  let i = 0;
  for (;;) {
    while (i < line.length && isSpace(line[i])) i++;
    const ch = line[i];
    if (ch === ">") {
      i++;
      continue;
    }
    if ((ch === "-" || ch === "*" || ch === "+") && isSpace(line[i + 1])) {
      i += 2;
      continue;
    }
    if (ch !== undefined && ch >= "0" && ch <= "9") {
      let j = i;
      while (j < line.length && j - i < 9 && line[j] >= "0" && line[j] <= "9") j++;
      if ((line[j] === "." || line[j] === ")") && isSpace(line[j + 1])) {
        i = j + 2;
        continue;
      }
    }
    break;
  }
  if (line[i] !== "[" || line[i + 1] !== "^") return null;
  let j = i + 2;
  for (; j < line.length; j++) {
    const c = line.charCodeAt(j);
    if (c === 93 || isSpaceCode(c)) break;
  }
  if (j === i + 2 || line[j] !== "]" || line[j + 1] !== ":") return null;
  let t = j + 2;
  while (t < line.length && isSpace(line[t])) t++;
  return { label: line.slice(i + 2, j), text: line.slice(t) };
}

/** Tracking source values of chat assistants (bare names and site domains). */
const trackingTag =
  /utm_source=(?:chatgpt\.com|openai\.com|openai|perplexity\.ai|perplexity|claude\.ai|claude|copilot|gemini)(?=[&#\s)>"'\]]|$)/gi;

/** A query separator as written in Markdown or in HTML, where "&" stands escaped. */
const ESCAPED_AMPERSAND = "&amp;";

export interface TrackingTag {
  start: number;
  end: number;
  /** What replaces the tag: its separator when it took a following one. */
  replacement: string;
}

/**
 * The tags of a line, each with the separator before it and the one after it
 * when there is one ("?", "&" or "&amp;"), so that removing a tag leaves the
 * other parameters and their separators as they were.
 */
export function findTrackingTags(line: string): TrackingTag[] {
  if (!line.includes("utm_source=")) return [];
  const out: TrackingTag[] = [];
  let taken = 0;
  trackingTag.lastIndex = 0;
  for (const m of line.matchAll(trackingTag)) {
    // Only the source value ignores case; the parameter name and the escape are literal.
    if (!m[0].startsWith("utm_source=")) continue;
    const before = line.charAt(m.index - 1);
    const start =
      before === "?" || before === "&"
        ? m.index - 1
        : line.startsWith(ESCAPED_AMPERSAND, m.index - ESCAPED_AMPERSAND.length)
          ? m.index - ESCAPED_AMPERSAND.length
          : -1;
    // No separator, or one a tag before has taken as its own.
    if (start < taken) continue;
    let end = m.index + m[0].length;
    const after = line.startsWith(ESCAPED_AMPERSAND, end) ? ESCAPED_AMPERSAND.length : line.charAt(end) === "&" ? 1 : 0;
    end += after;
    out.push({ start, end, replacement: after > 0 ? line.slice(start, m.index) : "" });
    taken = end;
  }
  return out;
}
