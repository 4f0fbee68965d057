// Inline formats toggled on the Markdown text: bold, italic, strike, code and
// highlight, through the syntax tree, each change one editor transaction.
import { EditorSelection, type ChangeSpec, type EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { ensureSyntaxTree, syntaxTree } from "@codemirror/language";
import type { SyntaxNode } from "@lezer/common";

export type FormatName = "bold" | "italic" | "strike" | "code" | "mark";

export interface InlineFormat {
  name: FormatName;
  open: string;
  close: string;
  node: string | null;
}

export const inlineFormats: readonly InlineFormat[] = [
  { name: "bold", open: "**", close: "**", node: "StrongEmphasis" },
  { name: "italic", open: "*", close: "*", node: "Emphasis" },
  { name: "strike", open: "~~", close: "~~", node: "Strikethrough" },
  { name: "code", open: "`", close: "`", node: "InlineCode" },
  { name: "mark", open: "<mark>", close: "</mark>", node: null },
];

export function formatOf(name: FormatName): InlineFormat {
  return inlineFormats.find((f) => f.name === name)!;
}

export interface FormatSpan {
  from: number;
  to: number;
  open: number;
  close: number;
}

const OPEN_TAG = "<mark>";
const CLOSE_TAG = "</mark>";

function markSpanAt(state: EditorState, from: number, to: number): FormatSpan | null {
  const line = state.doc.lineAt(from);
  if (to > line.to) return null;
  const text = line.text;
  const f = from - line.from;
  const t = to - line.from;
  const open = text.lastIndexOf(OPEN_TAG, f - OPEN_TAG.length);
  if (open < 0 || open + OPEN_TAG.length > f) return null;
  const close = text.indexOf(CLOSE_TAG, t);
  if (close < 0) return null;
  if (text.slice(open + OPEN_TAG.length, f).includes(CLOSE_TAG)) return null;
  if (text.slice(t, close).includes(OPEN_TAG)) return null;
  const selected = text.slice(f, t);
  if (selected.includes(OPEN_TAG) || selected.includes(CLOSE_TAG)) return null;
  return { from: line.from + open, to: line.from + close + CLOSE_TAG.length, open: OPEN_TAG.length, close: CLOSE_TAG.length };
}

export function formatSpanAt(state: EditorState, format: FormatName, from: number, to: number): FormatSpan | null {
  const fmt = formatOf(format);
  if (!fmt.node) return markSpanAt(state, from, to);
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(from, 1); node; node = node.parent) {
    if (node.name !== fmt.node || node.from > from || node.to < to) continue;
    const first = node.firstChild;
    const last = node.lastChild;
    if (!first || !last || first.from === last.from) return null;
    return { from: node.from, to: node.to, open: first.to - first.from, close: last.to - last.from };
  }
  return null;
}

export function activeFormats(state: EditorState): Set<FormatName> {
  const { from, to } = state.selection.main;
  const out = new Set<FormatName>();
  for (const f of inlineFormats) if (formatSpanAt(state, f.name, from, to)) out.add(f.name);
  return out;
}

interface Edit {
  from: number;
  to: number;
  insert: string;
}

/** A mark the change inserts, or an existing one it leaves as a boundary, in the old text. */
interface Boundary {
  at: number;
  length: number;
  inserted: boolean;
}

const VERIFY_MS = 200;

/** Every checked mark, in the changed text, is a whole syntax mark. */
function verified(state: EditorState, edits: readonly Edit[], boundaries: readonly Boundary[]): boolean {
  const changes = state.changes(edits.map((e) => ({ from: e.from, to: e.to, insert: e.insert })));
  const next = state.update({ changes }).state;
  const tree = ensureSyntaxTree(next, next.doc.length, VERIFY_MS) ?? syntaxTree(next);
  return boundaries.every((b) => {
    const at = changes.mapPos(b.at, b.inserted ? -1 : 1);
    const node = tree.resolveInner(at, 1);
    return node.name.endsWith("Mark") && node.from <= at && node.to >= at + b.length;
  });
}

const ONLY_MARKS = /^(?:<\/?[A-Za-z]+>|[*_~`])*$/;

function removeFormat(state: EditorState, fmt: InlineFormat, span: FormatSpan, l: number, a: number): Edit[] {
  const contentFrom = span.from + span.open;
  const contentTo = span.to - span.close;
  const edits: Edit[] = [];
  const boundaries: Boundary[] = [];
  if (ONLY_MARKS.test(state.sliceDoc(contentFrom, Math.max(contentFrom, l)))) {
    edits.push({ from: span.from, to: contentFrom, insert: "" });
  } else {
    edits.push({ from: l, to: l, insert: fmt.close });
    boundaries.push({ at: l, length: fmt.close.length, inserted: true }, { at: span.from, length: span.open, inserted: false });
  }
  if (ONLY_MARKS.test(state.sliceDoc(Math.min(a, contentTo), contentTo))) {
    edits.push({ from: contentTo, to: span.to, insert: "" });
  } else {
    edits.push({ from: a, to: a, insert: fmt.open });
    boundaries.push({ at: a, length: fmt.open.length, inserted: true }, { at: contentTo, length: span.close, inserted: false });
  }
  if (!fmt.node || verified(state, edits, boundaries)) return edits;
  return [
    { from: span.from, to: contentFrom, insert: "" },
    { from: contentTo, to: span.to, insert: "" },
  ];
}

interface MarkRef {
  from: number;
  to: number;
  opening: boolean;
}

function marksIn(state: EditorState, fmt: InlineFormat, from: number, to: number): MarkRef[] {
  const out: MarkRef[] = [];
  if (!fmt.node) {
    const text = state.sliceDoc(from, to);
    for (const [tag, opening] of [
      [OPEN_TAG, true],
      [CLOSE_TAG, false],
    ] as const) {
      for (let i = text.indexOf(tag); i >= 0; i = text.indexOf(tag, i + 1)) {
        out.push({ from: from + i, to: from + i + tag.length, opening });
      }
    }
    return out;
  }
  syntaxTree(state).iterate({
    from,
    to,
    enter(n) {
      if (n.name !== fmt.node || n.to <= from || n.from >= to) return;
      const first = n.node.firstChild;
      const last = n.node.lastChild;
      if (!first || !last || first.from === last.from) return;
      if (first.from >= from && first.to <= to) out.push({ from: first.from, to: first.to, opening: true });
      if (last.from >= from && last.to <= to) out.push({ from: last.from, to: last.to, opening: false });
    },
  });
  return out;
}

/** A closing mark ending at `at` (after skipping blanks leftwards), or an opening one starting there. */
function neighbourMark(state: EditorState, fmt: InlineFormat, at: number, closing: boolean): MarkRef | null {
  const line = state.doc.lineAt(at);
  let p = at;
  if (closing) while (p > line.from && /[ \t]/.test(state.sliceDoc(p - 1, p))) p--;
  else while (p < line.to && /[ \t]/.test(state.sliceDoc(p, p + 1))) p++;
  if (!fmt.node) {
    const tag = closing ? CLOSE_TAG : OPEN_TAG;
    const from = closing ? p - tag.length : p;
    return state.sliceDoc(from, from + tag.length) === tag ? { from, to: from + tag.length, opening: !closing } : null;
  }
  for (let n: SyntaxNode | null = syntaxTree(state).resolveInner(p, closing ? -1 : 1); n; n = n.parent) {
    if (n.name !== fmt.node) continue;
    const mark = closing ? n.lastChild : n.firstChild;
    const other = closing ? n.firstChild : n.lastChild;
    if (!mark || !other || mark.from === other.from) return null;
    if (closing && n.to === p) return { from: mark.from, to: mark.to, opening: false };
    if (!closing && n.from === p) return { from: mark.from, to: mark.to, opening: true };
    return null;
  }
  return null;
}

function addAttempt(state: EditorState, fmt: InlineFormat, a0: number, c0: number): Edit[] | null {
  const spanA = formatSpanAt(state, fmt.name, a0, a0);
  const spanC = formatSpanAt(state, fmt.name, c0, c0);
  const A = spanA ? Math.min(a0, spanA.from) : a0;
  const C = spanC ? Math.max(c0, spanC.to) : c0;
  const marks = marksIn(state, fmt, A, C);
  const keepOpen = marks.find((m) => m.opening && m.from === A);
  const keepClose = marks.find((m) => !m.opening && m.to === C);
  const edits: Edit[] = [];
  const boundaries: Boundary[] = [];
  if (keepOpen) boundaries.push({ at: keepOpen.from, length: keepOpen.to - keepOpen.from, inserted: false });
  else {
    const left = neighbourMark(state, fmt, A, true);
    if (left) edits.push({ from: left.from, to: left.to, insert: "" });
    else {
      edits.push({ from: A, to: A, insert: fmt.open });
      boundaries.push({ at: A, length: fmt.open.length, inserted: true });
    }
  }
  for (const m of marks) if (m !== keepOpen && m !== keepClose) edits.push({ from: m.from, to: m.to, insert: "" });
  if (keepClose) boundaries.push({ at: keepClose.from, length: keepClose.to - keepClose.from, inserted: false });
  else {
    const right = neighbourMark(state, fmt, C, false);
    if (right) edits.push({ from: right.from, to: right.to, insert: "" });
    else {
      edits.push({ from: C, to: C, insert: fmt.close });
      boundaries.push({ at: C, length: fmt.close.length, inserted: true });
    }
  }
  if (fmt.node && !verified(state, edits, boundaries)) return null;
  return edits;
}

function trimRange(state: EditorState, from: number, to: number): [number, number] {
  const text = state.sliceDoc(from, to);
  const lead = text.length - text.trimStart().length;
  const trail = text.length - text.trimEnd().length;
  return lead === text.length ? [from, to] : [from + lead, to - trail];
}

function widened(state: EditorState, from: number, to: number): [number, number] {
  const line = state.doc.lineAt(from);
  let a = from;
  while (a > line.from && !/\s/.test(state.sliceDoc(a - 1, a))) a--;
  const end = Math.max(state.doc.lineAt(to).to, to);
  let c = to;
  while (c < end && !/\s/.test(state.sliceDoc(c, c + 1))) c++;
  return [a, c];
}

/** The changes that toggle a format over [from, to), or null when nothing sound can be done. */
export function formatChanges(state: EditorState, name: FormatName, from: number, to: number): Edit[] | null {
  const fmt = formatOf(name);
  const [l, a] = trimRange(state, from, to);
  const span = formatSpanAt(state, name, l, a);
  if (span) return removeFormat(state, fmt, span, l, a);
  const first = addAttempt(state, fmt, l, a);
  if (first) return first;
  const [wl, wa] = widened(state, l, a);
  if (wl === l && wa === a) return null;
  return addAttempt(state, fmt, wl, wa);
}

export function toggleFormat(view: EditorView, name: FormatName): boolean {
  const state = view.state;
  const fmt = formatOf(name);
  let { from, to } = state.selection.main;
  if (from === to) {
    const word = state.wordAt(from);
    if (!word) {
      view.dispatch({
        changes: { from, insert: fmt.open + fmt.close },
        selection: EditorSelection.cursor(from + fmt.open.length),
        userEvent: "input.format",
      });
      return true;
    }
    from = word.from;
    to = word.to;
  }
  const edits = formatChanges(state, name, from, to);
  if (!edits) return true;
  const changes = state.changes(edits as ChangeSpec[]);
  const [l, a] = trimRange(state, from, to);
  view.dispatch({
    changes,
    selection: EditorSelection.range(changes.mapPos(l, 1), changes.mapPos(a, -1)),
    userEvent: "input.format",
  });
  return true;
}
