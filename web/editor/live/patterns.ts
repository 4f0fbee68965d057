// Fixed tables and patterns of the live rendering in editors.

import { firstFrom } from "@/render/sorted";

/** Display math on one line, single-dollar math, and \( … \). */
export const inlineMathPattern =
  /\$\$([^$\n]+?)\$\$|\$((?:[^\s\\$]|[^\s$][^$\n]*?[^\s\\$]))\$(?![\d$])|\\\((.+?)\\\)/g;
/** The two dollar forms of `inlineMathPattern`: each stops at the next "$", so a search is linear. */
const dollarMathPattern = /\$\$([^$\n]+?)\$\$|\$((?:[^\s\\$]|[^\s$][^$\n]*?[^\s\\$]))\$(?![\d$])/g;
export const pairedTagPattern = /^<(\/?)(mark|kbd|sub|sup|u|b|i|em|strong|s|del|ins|small)>$/i;
export const lineBreakTagPattern = /^<br\s*\/?>$/i;
export const highlightPattern = /==(?=[^\s=])([^\n]*?[^\s=])==/g;

/** One match: where it starts and ends, and its groups (undefined when a group took no part). */
export interface PatternMatch {
  index: number;
  end: number;
  groups: Array<string | undefined>;
}

const SPACE = /\s/;
const isLineBreak = (c: number) => c === 0x0a || c === 0x0d || c === 0x2028 || c === 0x2029;


/** Positions in `text` that pass `test`, ascending. */
function positions(text: string, test: (at: number) => boolean): number[] {
  const out: number[] = [];
  for (let i = 0; i < text.length; i++) if (test(i)) out.push(i);
  return out;
}

/**
 * Every match of `inlineMathPattern`, left to right, in linear time. Its
 * "\( … \)" form searches to the end of the line from every "\(" when none
 * closes; here the closing "\)" of each is found among the closers listed once.
 */
export function inlineMathMatches(text: string): PatternMatch[] {
  const out: PatternMatch[] = [];
  let closers: number[] | null = null;
  let breaks: number[] | null = null;
  const bracketAt = (p: number): PatternMatch | null => {
    closers ??= positions(text, (i) => text.charCodeAt(i) === 0x5c && text.charCodeAt(i + 1) === 0x29);
    breaks ??= positions(text, (i) => isLineBreak(text.charCodeAt(i)));
    const close = firstFrom(closers, p + 3);
    if (close < 0) return null;
    const lineEnd = firstFrom(breaks, p + 2);
    if (lineEnd >= 0 && lineEnd < close) return null;
    return { index: p, end: close + 2, groups: [undefined, undefined, text.slice(p + 2, close)] };
  };
  let pos = 0;
  let dollar: RegExpExecArray | null | undefined;
  while (pos < text.length) {
    // The next dollar match stays valid while the search has not passed its start.
    if (dollar === undefined || (dollar !== null && dollar.index < pos)) {
      dollarMathPattern.lastIndex = pos;
      dollar = dollarMathPattern.exec(text);
    }
    let bracket: PatternMatch | null = null;
    for (let p = text.indexOf("\\(", pos); p !== -1 && (dollar === null || p < dollar.index); p = text.indexOf("\\(", p + 1)) {
      bracket = bracketAt(p);
      if (bracket) break;
    }
    if (bracket) {
      out.push(bracket);
      pos = bracket.end;
    } else if (dollar) {
      out.push({ index: dollar.index, end: dollar.index + dollar[0].length, groups: [dollar[1], dollar[2], undefined] });
      pos = dollar.index + dollar[0].length;
      dollar = undefined;
    } else {
      break;
    }
  }
  return out;
}

/** Every match of `highlightPattern`, left to right, in linear time. */
export function highlightMatches(text: string): PatternMatch[] {
  const out: PatternMatch[] = [];
  let closers: number[] | null = null;
  let breaks: number[] | null = null;
  for (let p = text.indexOf("=="); p !== -1; ) {
    const first = text[p + 2];
    if (first !== undefined && first !== "=" && !SPACE.test(first)) {
      // A closing "==" after a character that is neither white space nor "=".
      closers ??= positions(text, (i) => i > 0 && text.startsWith("==", i) && text[i - 1] !== "=" && !SPACE.test(text[i - 1]));
      breaks ??= positions(text, (i) => text.charCodeAt(i) === 0x0a);
      const close = firstFrom(closers, p + 3);
      const lineEnd = firstFrom(breaks, p + 2);
      if (close >= 0 && (lineEnd < 0 || lineEnd > close)) {
        out.push({ index: p, end: close + 2, groups: [text.slice(p + 2, close)] });
        p = text.indexOf("==", close + 2);
        continue;
      }
    }
    p = text.indexOf("==", p + 1);
  }
  return out;
}
export const emojiPattern = /(?<!\\):([a-z0-9_+-]+):/g;

/** Empty pairs removed with the deletion that emptied them, in this order. */
export const emptyPairs: readonly string[] = [
  "<mark></mark>",
  "<u></u>",
  "<sub></sub>",
  "<sup></sup>",
  "<kbd></kbd>",
  "****",
  "____",
  "~~~~",
  "====",
  "**",
  "__",
  "``",
];

export type FlowKind = "p" | "h1" | "h2" | "h3" | "h4" | "h5" | "h6" | "list" | "quote" | "hr" | "pre";

export const flowKinds: Readonly<Record<string, FlowKind>> = {
  ATXHeading1: "h1",
  ATXHeading2: "h2",
  ATXHeading3: "h3",
  ATXHeading4: "h4",
  ATXHeading5: "h5",
  ATXHeading6: "h6",
  SetextHeading1: "h1",
  SetextHeading2: "h2",
  BulletList: "list",
  OrderedList: "list",
  Blockquote: "quote",
  HorizontalRule: "hr",
  FencedCode: "pre",
  CodeBlock: "pre",
};

export const headingScale: Readonly<Record<string, number>> = { h1: 2.3, h2: 1.52, h3: 1.2, h4: 1.04, h5: 0.9, h6: 0.9 };

/** [before, after] in units of the document text size. */
export const flowMargins: Readonly<Record<FlowKind, readonly [number, number]>> = {
  p: [0, 1.15],
  h1: [0, 1.265],
  h2: [1.85 * 1.52, 0.76],
  h3: [2.04, 0.48],
  h4: [1.6 * 1.04, 0.364],
  h5: [1.6 * 0.9, 0.315],
  h6: [1.6 * 0.9, 0.315],
  list: [0.35, 1.15],
  quote: [1.6, 1.6],
  hr: [2.6, 2.6],
  pre: [1.6, 1.6],
};

/** Kinds whose gap before them goes below the previous block. */
export const paddedAfterKinds: ReadonlySet<FlowKind> = new Set<FlowKind>(["quote", "pre", "hr"]);

/** Inline nodes skipped (with their children) where they overlap inline math. */
export const mathShadowed: ReadonlySet<string> = new Set([
  "Emphasis",
  "StrongEmphasis",
  "Strikethrough",
  "InlineCode",
  "Link",
  "Image",
  "Autolink",
  "URL",
  "Escape",
  "HTMLTag",
  "Entity",
  "Comment",
  "Superscript",
  "Subscript",
]);

export const rawBlockKinds: ReadonlySet<string> = new Set([
  "HTMLBlock",
  "Table",
  "LinkReference",
  "CommentBlock",
  "ProcessingInstructionBlock",
]);

export function isHeadingFlow(kind: FlowKind): boolean {
  return kind.length === 2 && kind[0] === "h" && kind !== "hr";
}

/** A flow's "before" margin given the kind of the flow above it (null: none). */
export function flowBefore(kind: FlowKind, previous: FlowKind | null, afterHeading = false): number {
  const prevHeading = previous ? isHeadingFlow(previous) : afterHeading;
  if (prevHeading && isHeadingFlow(kind) && kind !== "h1") return 0.9 * headingScale[kind];
  return flowMargins[kind][0];
}
