// The live rendering as one CodeMirror state field, with its atomic ranges
// and the transaction filters that make editing next to hidden syntax feel
// like editing rendered text.
import { EditorSelection, EditorState, Facet, StateField, Transaction, type Extension, type TransactionSpec } from "@codemirror/state";
import { Decoration, EditorView } from "@codemirror/view";
import { syntaxTree } from "@codemirror/language";
import { getSettings } from "@/render/reading";
import { buildLive, type LiveOptions, type LiveState } from "./build";
import { emptyPairs } from "./patterns";

export const liveOptions = Facet.define<LiveOptions, LiveOptions>({
  combine: (values) => values[values.length - 1] ?? {},
});

const plainState: LiveState = {
  decorations: Decoration.none,
  atoms: Decoration.none,
  marks: [],
  prefixes: [],
  first: "p",
  last: "p",
};

/** A rendering that fails leaves the text as plain source rather than stopping the editor. */
function rebuild(state: EditorState): LiveState {
  try {
    return buildLive(state, state.facet(liveOptions), getSettings());
  } catch (error) {
    console.error("live rendering failed", error);
    return plainState;
  }
}

export const liveField: StateField<LiveState> = StateField.define<LiveState>({
  create: rebuild,
  update(value, tr) {
    if (!tr.docChanged && !tr.selection && syntaxTree(tr.state) === syntaxTree(tr.startState)) return value;
    return rebuild(tr.state);
  },
  provide: (field) => [
    EditorView.decorations.from(field, (v) => v.decorations),
    EditorView.atomicRanges.of((view) => view.state.field(field).atoms),
  ],
});

type LiveFieldType = StateField<LiveState>;

/** Input-method composition is never redirected, filtered or split. */
const composing = (tr: Transaction) => tr.isUserEvent("input.type.compose");

/** A click's caret moved off the inner edge of a formatted span, until stable. */
export function outOfMarks(live: LiveState, pos: number): number {
  for (let guard = 0; guard < 64; guard++) {
    let moved = false;
    for (const [from, to, spanFrom, spanTo] of live.marks) {
      if (from === spanFrom && pos === to && pos !== spanFrom) {
        pos = spanFrom;
        moved = true;
      } else if (to === spanTo && pos === from && pos !== spanTo) {
        pos = spanTo;
        moved = true;
      }
    }
    if (!moved) break;
  }
  return pos;
}

/** The end of the prefix a position stands at the start of or inside, followed on. */
export function pastPrefixes(live: LiveState, pos: number): number {
  for (let guard = 0; guard < 64; guard++) {
    const hit = live.prefixes.find(([from, to]) => from <= pos && pos < to);
    if (!hit) break;
    pos = hit[1];
  }
  return pos;
}

/** A position moved out of hidden marks, then out of hidden prefixes. */
export function visibleCaretPos(state: EditorState, field: LiveFieldType, pos: number): number {
  const live = state.field(field, false);
  if (!live) return pos;
  return pastPrefixes(live, outOfMarks(live, pos));
}

/** The empty pair standing around `pos`, as [from, to], or null. */
export function emptyPairAround(text: string, offset: number, pos: number): [number, number] | null {
  for (const pair of emptyPairs) {
    const half = pair.startsWith("<") ? pair.indexOf("</") : pair.length / 2;
    const from = pos - half;
    if (from < offset || text.slice(from - offset, from - offset + pair.length) !== pair) continue;
    return [from, from + pair.length];
  }
  return null;
}

function pairNear(state: EditorState, pos: number): [number, number] | null {
  const offset = Math.max(0, pos - 7);
  const text = state.sliceDoc(offset, Math.min(state.doc.length, pos + 8));
  return emptyPairAround(text, offset, pos);
}

const pointerPlacement = EditorState.transactionFilter.of((tr) => {
  if (!tr.isUserEvent("select.pointer") || tr.docChanged || !tr.selection) return tr;
  const main = tr.selection.main;
  if (!main.empty) return tr;
  const live = tr.startState.field(liveField, false);
  if (!live) return tr;
  const pos = outOfMarks(live, main.head);
  if (pos === main.head) return tr;
  return [tr, { selection: EditorSelection.cursor(pos), sequential: true }];
});

const deletionCleanup = EditorState.transactionFilter.of((tr) => {
  if (!tr.docChanged || !tr.isUserEvent("delete") || composing(tr)) return tr;
  const before = tr.startState.selection.main;
  // Deleting inside an empty pair ("****" with the caret in the middle)
  // removes the whole pair, not one character of it.
  if (before.empty) {
    const pair = pairNear(tr.startState, before.head);
    let inside = pair !== null;
    tr.changes.iterChangedRanges((fromA, toA) => {
      if (pair && (fromA < pair[0] || toA > pair[1])) inside = false;
    });
    if (pair && inside) {
      return {
        changes: { from: pair[0], to: pair[1] },
        selection: EditorSelection.cursor(pair[0]),
        userEvent: tr.annotation(Transaction.userEvent) ?? "delete",
        scrollIntoView: true,
      };
    }
  }
  const head = tr.newSelection.main.head;
  const pair = pairNear(tr.state, head);
  if (!pair) return tr;
  return [tr, { changes: { from: pair[0], to: pair[1] }, sequential: true }];
});

const typingAfterPrefix = EditorState.transactionFilter.of((tr): Transaction | readonly TransactionSpec[] => {
  if (!tr.docChanged || !tr.isUserEvent("input.type") || composing(tr)) return tr;
  const sel = tr.startState.selection.main;
  if (!sel.empty || tr.startState.selection.ranges.length > 1) return tr;
  const live = tr.startState.field(liveField, false);
  if (!live) return tr;
  const target = pastPrefixes(live, sel.head);
  if (target === sel.head) return tr;
  let insert = "";
  let single = true;
  tr.changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    if (fromA !== sel.head || toA !== fromA) single = false;
    insert += inserted.toString();
  });
  if (!single || !insert) return tr;
  return [
    {
      changes: { from: target, insert },
      selection: EditorSelection.cursor(target + insert.length),
      userEvent: "input.type",
      scrollIntoView: true,
    },
  ];
});

/** The live rendering: the field, its decorations and atomic ranges, and the three filters. */
export function liveMarkdown(options: LiveOptions = {}): Extension {
  return [liveOptions.of(options), liveField, pointerPlacement, deletionCleanup, typingAfterPrefix];
}
