// One rebuild of the live rendering from an editor state.
import { Decoration, type DecorationSet } from "@codemirror/view";
import type { EditorState, Range, RangeSet } from "@codemirror/state";
import { ensureSyntaxTree, syntaxTree } from "@codemirror/language";
import type { SyntaxNode } from "@lezer/common";
import type { ReadingSettings } from "@/render/reading";
import { Collector, type Prefix, type SpanMark } from "./collector";
import { emoji, highlights, inlineMath, inlineNode, pairTags, type InlineContext, type Span } from "./inline";
import { blockNode, layoutLists, spaceFlows, topFlows, type BlockContext, type ListLine } from "./blocks";
import type { FlowKind } from "./patterns";

export interface LiveOptions {
  /** Only inline syntax is rendered (one-line editors). */
  inline?: boolean;
  /** Footnote label → the text its reference shows. */
  note?: (label: string) => string;
}

export interface LiveState {
  decorations: DecorationSet;
  atoms: RangeSet<Decoration>;
  marks: readonly SpanMark[];
  prefixes: readonly Prefix[];
  first: FlowKind;
  last: FlowKind;
}

const PARSE_BUDGET_MS = 500;
const sameLabel = (label: string) => label;

export function buildLive(state: EditorState, options: LiveOptions, settings: ReadingSettings): LiveState {
  const tree = ensureSyntaxTree(state, state.doc.length, PARSE_BUDGET_MS) ?? syntaxTree(state);
  const c = new Collector(state);
  const text = state.doc.toString();
  const inline = Boolean(options.inline);

  const code: Span[] = [];
  tree.iterate({
    enter(n) {
      if (n.name === "InlineCode" || n.name === "FencedCode" || n.name === "CodeBlock") {
        code.push([n.from, n.to]);
        return false;
      }
      return undefined;
    },
  });
  const math = inlineMath(c, text, code, settings);
  highlights(c, text, code, math, settings);
  emoji(c, text, code, math);

  const ancestors: string[] = [];
  const ictx: InlineContext = { c, text, math, settings, note: options.note ?? sameLabel, tags: [], ancestors };
  const bctx: BlockContext = { c, text, settings, listLines: new Map<number, ListLine>() };
  const tops: SyntaxNode[] = [];
  const visit = (node: SyntaxNode): void => {
    const handled = inlineNode(ictx, node);
    let descend = handled ?? true;
    if (handled === null && !inline) {
      const top = node.parent?.name === "Document";
      if (top) tops.push(node);
      descend = blockNode(bctx, node, top);
    }
    if (!descend) return;
    ancestors.push(node.name);
    for (let ch = node.firstChild; ch; ch = ch.nextSibling) visit(ch);
    ancestors.pop();
  };
  for (let ch = tree.topNode.firstChild; ch; ch = ch.nextSibling) visit(ch);
  pairTags(c, text, ictx.tags, settings);

  let first: FlowKind = "p";
  let last: FlowKind = "p";
  if (!inline) {
    layoutLists(bctx);
    const flows = topFlows(c, tops, settings, text);
    spaceFlows(c, flows);
    if (flows.length) {
      first = flows[0].kind;
      last = flows[flows.length - 1].kind;
    }
  }
  c.flushLines();
  const atoms: Range<Decoration>[] = c.hidden.map(([a, b]) => Decoration.replace({}).range(a, b));
  return {
    decorations: Decoration.set(c.decos, true),
    atoms: Decoration.set(atoms, true),
    marks: c.marks,
    prefixes: c.prefixes,
    first,
    last,
  };
}
