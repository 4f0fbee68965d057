// Colouring inside the code editor: highlight.js runs over the code and each
// of its classed spans becomes a mark over the same text, so the document
// stylesheet's colours apply while editing as they do when reading.
import hljs from "highlight.js/lib/common";
import { StateEffect, StateField, type Extension } from "@codemirror/state";
import { Decoration, EditorView, type DecorationSet } from "@codemirror/view";

export interface ClassRange {
  from: number;
  to: number;
  className: string;
}

const entities: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', "#x27": "'", "#39": "'" };

/** The classed spans of highlight.js's HTML as ranges of the plain text. */
export function spansOf(html: string): ClassRange[] {
  const out: ClassRange[] = [];
  const open: { from: number; className: string | null }[] = [];
  let pos = 0;
  const token = /<span class="([^"]*)">|<span>|<\/span>|&(#?\w+);|[^<&]+/g;
  for (const m of html.matchAll(token)) {
    if (m[0].startsWith("<span")) open.push({ from: pos, className: m[1] ?? null });
    else if (m[0] === "</span>") {
      const span = open.pop();
      if (span?.className && pos > span.from) out.push({ from: span.from, to: pos, className: span.className });
    } else if (m[2] !== undefined) pos += (entities[m[2]] ?? m[0]).length;
    else pos += m[0].length;
  }
  return out.sort((a, b) => a.from - b.from || b.to - a.to);
}

/** The language highlight.js should use for an info string, or null. */
export function languageOf(info: string): string | null {
  const word = info.trim().split(/\s+/)[0]?.toLowerCase() ?? "";
  return word && hljs.getLanguage(word) ? word : null;
}

export function highlightRanges(code: string, info: string): ClassRange[] {
  const language = languageOf(info);
  if (!language) return [];
  try {
    return spansOf(hljs.highlight(code, { language, ignoreIllegals: true }).value);
  } catch {
    return [];
  }
}

/** Sent when the language field changes. */
export const setLanguage = StateEffect.define<string>();

interface Colouring {
  info: string;
  marks: DecorationSet;
}

function marksFor(code: string, info: string): DecorationSet {
  return Decoration.set(
    highlightRanges(code, info).map((r) => Decoration.mark({ class: r.className }).range(r.from, r.to)),
    true,
  );
}

/** The colouring field for a code editor starting with this info. */
export function codeHighlighting(info: string): Extension {
  const field = StateField.define<Colouring>({
    create: (state) => ({ info, marks: marksFor(state.doc.toString(), info) }),
    update(value, tr) {
      let next = value.info;
      for (const e of tr.effects) if (e.is(setLanguage)) next = e.value;
      if (!tr.docChanged && next === value.info) return value;
      return { info: next, marks: marksFor(tr.state.doc.toString(), next) };
    },
    provide: (f) => EditorView.decorations.from(f, (v) => v.marks),
  });
  return field;
}
