// The footnote plug-in's two inline rules without their searches to the end
// of the line. "[^" scans for the label's "]" (stopping at a space or a line
// break) and "^[" for the note's "]", from every opener; on a long line of
// openers with no closer that costs the square of the line. Here the stops of
// one text are listed once and found by binary search, and an inline note is
// refused at once when no "]" is left. Behaviour is otherwise the plug-in's.
import type MarkdownIt from "markdown-it";
import type { StateBlock, StateInline } from "markdown-it";
import { firstFrom } from "./sorted";

type InlineRule = (state: StateInline, silent: boolean) => boolean;

interface FootnoteStore {
  refs?: Record<string, number>;
  list?: Array<{ label?: string; count: number }>;
}

/** Where the "[^label]" scan stops in one text: spaces, line feeds and "]". */
interface Stops {
  src: string;
  at: number[];
  lastClose: number;
}

let stops: Stops | null = null;

function stopsOf(src: string): Stops {
  if (stops && stops.src === src) {
    stops.src = src; // the next comparison is then by identity
    return stops;
  }
  const at: number[] = [];
  let lastClose = -1;
  for (let i = 0; i < src.length; i++) {
    const c = src.charCodeAt(i);
    if (c === 0x20 || c === 0x0a || c === 0x5d) at.push(i);
    if (c === 0x5d) lastClose = i;
  }
  stops = { src, at, lastClose };
  return stops;
}


/** "[^label]": the plug-in's rule with its scan for the label's end made a search. */
const footnoteRef: InlineRule = (state, silent) => {
  const max = state.posMax;
  const start = state.pos;
  if (start + 3 > max) return false;
  const footnotes = (state.env as { footnotes?: FootnoteStore }).footnotes;
  if (!footnotes || !footnotes.refs) return false;
  if (state.src.charCodeAt(start) !== 0x5b || state.src.charCodeAt(start + 1) !== 0x5e) return false;

  let pos = firstFrom(stopsOf(state.src).at, start + 2);
  if (pos === -1 || pos >= max) return false;
  if (state.src.charCodeAt(pos) !== 0x5d) return false; // a space or a line break came first
  if (pos === start + 2) return false; // no empty footnote labels
  pos++;

  const label = state.src.slice(start + 2, pos - 1);
  if (typeof footnotes.refs[`:${label}`] === "undefined") return false;

  if (!silent) {
    if (!footnotes.list) footnotes.list = [];
    let footnoteId: number;
    if (footnotes.refs[`:${label}`] < 0) {
      footnoteId = footnotes.list.length;
      footnotes.list[footnoteId] = { label, count: 0 };
      footnotes.refs[`:${label}`] = footnoteId;
    } else {
      footnoteId = footnotes.refs[`:${label}`];
    }
    const footnoteSubId = footnotes.list[footnoteId].count;
    footnotes.list[footnoteId].count++;
    const token = state.push("footnote_ref", "", 0);
    token.meta = { id: footnoteId, subId: footnoteSubId, label };
  }

  state.pos = pos;
  state.posMax = max;
  return true;
};

function ruleNamed(md: MarkdownIt, name: string): InlineRule {
  const rules = (md.inline.ruler as unknown as { __rules__: Array<{ name: string; fn: InlineRule }> }).__rules__;
  const found = rules.find((r) => r.name === name);
  if (!found) throw new Error(`no inline rule ${name}`);
  return found.fn;
}

type BlockRule = (state: StateBlock, startLine: number, endLine: number, silent: boolean) => boolean;

/**
 * Replaces the footnote plug-in's inline rules (registered before) with their
 * linear forms, and gives a definition's opening token the lines it spans,
 * so that a parse a piece at a time can cut between definitions.
 */
export function useLinearFootnoteRules(md: MarkdownIt): void {
  const rules = (md.block.ruler as unknown as { __rules__: Array<{ name: string; fn: BlockRule }> }).__rules__;
  const definition = rules.find((r) => r.name === "footnote_def");
  if (!definition) throw new Error("no block rule footnote_def");
  const define = definition.fn;
  md.block.ruler.at("footnote_def", (state, startLine, endLine, silent) => {
    const at = state.tokens.length;
    if (!define(state, startLine, endLine, silent)) return false;
    if (!silent && state.tokens[at]) state.tokens[at].map = [startLine, state.line];
    return true;
  }, { alt: ["paragraph", "reference"] });

  const inlineNote = ruleNamed(md, "footnote_inline");
  md.inline.ruler.at("footnote_inline", (state, silent) => {
    // "^[" needs a "]" after it before the end of its range.
    if (stopsOf(state.src).lastClose < state.pos + 2) return false;
    return inlineNote(state, silent);
  });
  md.inline.ruler.at("footnote_ref", footnoteRef);
}
