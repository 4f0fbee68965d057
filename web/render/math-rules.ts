// The TeX plug-in's rules, registered the way the plug-in registers them but
// with its inline rules made linear. The published inline rules search for
// the closing delimiter with a regular expression from every opening one, so
// a line of "$a " or "\(a " repeated, where none closes, costs the square of
// its length. Here the closing candidates of one text are listed once and
// found by binary search; the match found is the one the expression finds.
import type MarkdownIt from "markdown-it";
import type { StateBlock, StateInline } from "markdown-it";
import texmath from "markdown-it-texmath";
import { firstFrom } from "./sorted";

interface TexRule {
  name: string;
  rex: RegExp;
  tag: string;
  pre?: (str: string, outerSpace: boolean, at: number) => boolean;
  post?: (str: string, outerSpace: boolean, at: number) => boolean;
}

interface TexmathStatics {
  rules: Record<string, { inline: TexRule[]; block: TexRule[] }>;
  inline(rule: TexRule): (state: StateInline, silent: boolean) => boolean;
  block(rule: TexRule): (state: StateBlock, begLine: number, endLine: number, silent: boolean) => boolean;
}

const tex = texmath as unknown as TexmathStatics;

/** Where closing delimiters may stand in one text, and where its lines break. */
interface Closers {
  src: string;
  /** "$" whose previous character is neither white space nor a backslash. */
  dollars: number[];
  /** Starts of "\)". */
  brackets: number[];
  /** Line terminators (what "." in an expression does not match). */
  breaks: number[];
}

const SPACE = /\s/;
let closers: Closers | null = null;

function closersOf(src: string): Closers {
  if (closers && closers.src === src) {
    // An equal text in another string compares by content; keep this one so
    // the next comparison is by identity.
    closers.src = src;
    return closers;
  }
  const dollars: number[] = [];
  const brackets: number[] = [];
  const breaks: number[] = [];
  for (let i = 0; i < src.length; i++) {
    const c = src.charCodeAt(i);
    if (c === 0x24 /* $ */) {
      if (i > 0 && src.charCodeAt(i - 1) !== 0x5c && !SPACE.test(src[i - 1])) dollars.push(i);
    } else if (c === 0x5c /* \ */) {
      if (src.charCodeAt(i + 1) === 0x29 /* ) */) brackets.push(i);
    } else if (c === 0x0a || c === 0x0d || c === 0x2028 || c === 0x2029) {
      breaks.push(i);
    }
  }
  closers = { src, dollars, brackets, breaks };
  return closers;
}


/** The first closer at or after `from` with no line break between `start` and it. */
function closeOnLine(list: number[], breaks: number[], start: number, from: number): number {
  const close = firstFrom(list, from);
  if (close < 0) return -1;
  const lineEnd = firstFrom(breaks, start);
  return lineEnd < 0 || lineEnd >= close ? close : -1;
}

/**
 * "$" formula: what /\$((?:[^\s\\])|(?:\S.*?[^\s\\]))\$/y finds. The content
 * starts with a character that is not white space and ends with one that is
 * neither white space nor a backslash, on one line; the first such closing
 * "$" wins, and the plug-in's checks before and after it apply.
 */
function dollarRule(rule: TexRule) {
  return (state: StateInline, silent: boolean): boolean => {
    const str = state.src;
    const pos = state.pos;
    if (str.charCodeAt(pos) !== 0x24 || (rule.pre && !rule.pre(str, false, pos))) return false;
    if (pos + 1 >= str.length || SPACE.test(str[pos + 1])) return false;
    const { dollars, breaks } = closersOf(str);
    const close = closeOnLine(dollars, breaks, pos + 1, pos + 2);
    if (close < 0 || (rule.post && !rule.post(str, false, close))) return false;
    return takeFormula(state, silent, rule, pos + 1, close, close + 1);
  };
}

/** Records the formula text [from, to) as the rule's token (unless silent) and moves past it. */
function takeFormula(state: StateInline, silent: boolean, rule: TexRule, from: number, to: number, next: number): true {
  if (!silent) {
    const token = state.push(rule.name, "math", 0);
    token.content = state.src.slice(from, to);
    token.markup = rule.tag;
  }
  state.pos = next;
  return true;
}

/** "\(" formula: what /\\\((.+?)\\\)/y finds: one or more characters on one line, then "\)". */
function bracketRule(rule: TexRule) {
  return (state: StateInline, silent: boolean): boolean => {
    const str = state.src;
    const pos = state.pos;
    if (!str.startsWith("\\(", pos)) return false;
    const { brackets, breaks } = closersOf(str);
    const close = closeOnLine(brackets, breaks, pos + 2, pos + 3);
    if (close < 0) return false;
    return takeFormula(state, silent, rule, pos + 2, close, close + 2);
  };
}

/**
 * The "\[ … \]" block: the published rule searches the rest of the document
 * for "\]" from every line that starts with "\["; when there is no "\]" left
 * it answers at once.
 */
function bracketBlock(rule: TexRule) {
  const published = tex.block(rule);
  let src: string | null = null;
  let lastClose = -1;
  return (state: StateBlock, begLine: number, endLine: number, silent: boolean): boolean => {
    if (state.src !== src) lastClose = state.src.lastIndexOf("\\]");
    // Kept even when equal: the next comparison is then by identity.
    src = state.src;
    const pos = state.bMarks[begLine] + state.tShift[begLine];
    if (lastClose < pos + 3) return false;
    return published(state, begLine, endLine, silent);
  };
}

/**
 * Registers TeX math with the "dollars" and "brackets" delimiters, in the
 * plug-in's order and under its rule names. Renderers are the caller's.
 */
export function useMath(md: MarkdownIt): void {
  const { dollars, brackets } = tex.rules;
  const inline = [
    tex.inline(dollars.inline[0]),
    dollarRule(dollars.inline[1]),
    bracketRule(brackets.inline[0]),
  ];
  const names = [dollars.inline[0].name, dollars.inline[1].name, brackets.inline[0].name];
  inline.forEach((fn, i) => md.inline.ruler.before("escape", names[i], fn));
  for (const rule of [...dollars.block, ...brackets.block]) {
    const fn = brackets.block.includes(rule) ? bracketBlock(rule) : tex.block(rule);
    md.block.ruler.before("fence", rule.name, fn);
  }
}
