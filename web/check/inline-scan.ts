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

/**
 * The first index at or after a position where `find` finds something (the
 * line's length when nothing), remembered: asked at positions that only grow,
 * as each reader of an image does from one opener to the next, the line is
 * searched once in all. The searches are the engine's own (indexOf, a
 * pattern), not a loop over characters, which is slow before it is compiled.
 */
function nextFrom(find: (from: number) => number): (p: number) => number {
  let from = -1;
  let at = -1;
  return (p) => {
    if (p < from || p > at) {
      from = p;
      at = find(p);
    }
    return at;
  };
}

function nextOf(line: string, pattern: RegExp): (p: number) => number {
  return nextFrom((p) => {
    pattern.lastIndex = p;
    const m = pattern.exec(line);
    return m ? m.index : line.length;
  });
}

function nextChar(line: string, ch: string): (p: number) => number {
  return nextFrom((p) => {
    const at = line.indexOf(ch, p);
    return at === -1 ? line.length : at;
  });
}

export interface ImageMatch {
  start: number;
  end: number;
  source: string;
}

/**
 * Every image `![alt](source "title")` in the line, left to right, as the
 * pattern
 *   !\[([^\]]*)\]\(\s*<?([^)\s>]*)>?(?:\s+(?:"[^"]*"|'[^']*'))?\s*\)
 * would find them with a global search, in linear time.
 */
export function findImages(line: string): ImageMatch[] {
  const found: ImageMatch[] = [];
  if (!line.includes("![")) return found;
  const n = line.length;
  const nextBracket = nextChar(line, "]");
  const nextStop = nextOf(line, /[)>\s]/g);
  const nextSolid = nextOf(line, /\S/g);

  // The end of `(?:\s+(?:"[^"]*"|'[^']*'))?\s*\)` starting at p, or -1. Each
  // caller has its own, so that each asks at growing positions.
  const makeTail = () => {
    const solid = nextOf(line, /\S/g);
    const solidAfter = nextOf(line, /\S/g);
    const double = nextChar(line, '"');
    const single = nextChar(line, "'");
    return (p: number): number => {
      const w = solid(p);
      if (w < n && w > p && (line[w] === '"' || line[w] === "'")) {
        const q = (line[w] === '"' ? double : single)(w + 1);
        if (q < n) {
          const r = solidAfter(q + 1);
          if (r < n && line[r] === ")") return r + 1;
        }
      }
      return w < n && line[w] === ")" ? w + 1 : -1;
    };
  };
  const tailAfter = makeTail();
  const tailOpen = makeTail();

  for (let i = line.indexOf("!["); i !== -1; ) {
    let matched = -1;
    let source = "";
    const close = nextBracket(i + 2);
    if (close < n && line[close + 1] === "(") {
      const open = close + 2;
      const s0 = nextSolid(open);
      const s1 = line[s0] === "<" ? s0 + 1 : s0;
      const e = nextStop(s1);
      const after = line[e] === ">" ? e + 1 : e;
      matched = tailAfter(after);
      // Cut only for a match: most openers of a long damaged line find none.
      if (matched !== -1) source = line.slice(s1, e);
      // The pattern can also give the leading spaces back to read a quoted
      // title after an empty source: `![a]( "a b")`.
      if (matched === -1 && s0 > open && (line[s0] === '"' || line[s0] === "'")) {
        matched = tailOpen(open);
        source = "";
      }
    }
    if (matched !== -1) {
      found.push({ start: i, end: matched, source });
      i = line.indexOf("![", matched);
    } else {
      i = line.indexOf("![", i + 1);
    }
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
  while (i !== -1) {
    // The label runs to the first "]" or white space; queries only move right.
    if (stop < i + 2) {
      stop = i + 2;
      while (stop < line.length && line[stop] !== "]" && !isSpace(line[stop])) stop++;
    }
    if (stop > i + 2 && line[stop] === "]" && line[stop + 1] !== ":") {
      out.push({ label: line.slice(i + 2, stop), start: i, end: stop + 1 });
      i = line.indexOf("[^", stop + 1);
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
  while (j < line.length && line[j] !== "]" && !isSpace(line[j])) j++;
  if (j === i + 2 || line[j] !== "]" || line[j + 1] !== ":") return null;
  let t = j + 2;
  while (t < line.length && isSpace(line[t])) t++;
  return { label: line.slice(i + 2, j), text: line.slice(t) };
}

/** Tracking source values of chat assistants (bare names and site domains). */
const trackingTag =
  /[?&]utm_source=(?:chatgpt\.com|openai\.com|openai|perplexity\.ai|perplexity|claude\.ai|claude|copilot|gemini)(?=[&#\s)>"'\]]|$)&?/gi;

export interface TrackingTag {
  start: number;
  end: number;
  /** What replaces the tag: its separator when it took a following "&". */
  replacement: string;
}

export function findTrackingTags(line: string): TrackingTag[] {
  if (!line.includes("utm_source=")) return [];
  const out: TrackingTag[] = [];
  trackingTag.lastIndex = 0;
  for (const m of line.matchAll(trackingTag)) {
    // Only the source value ignores case; the parameter name is literal.
    if (m[0].slice(1, 12) !== "utm_source=") continue;
    out.push({
      start: m.index,
      end: m.index + m[0].length,
      replacement: m[0].endsWith("&") ? m[0][0] : "",
    });
  }
  return out;
}
