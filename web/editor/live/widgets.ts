// The small pictures the live rendering draws in place of source text. Text
// always goes in through textContent; formulas are built by KaTeX itself
// (trust off), and the table of contents from its entries.
import { WidgetType, type EditorView } from "@codemirror/view";
import katex from "katex";
import { parseMarkdown, type TocEntry } from "@/render/engine";
import { isDataImageAddress, isRemoteAddress } from "@/render/address";
import { mediaPlaceholder } from "@/render/media";
import { resolveImage } from "@/core/bridge";
import { getDocState } from "@/core/store";
import { openCalloutMenu } from "../prose/callout-menu";
import { showAnchor } from "../page-blocks";

/** Presses on a widget reveal its source: the caret goes one character in. */
function revealOnPress(dom: HTMLElement, view: EditorView): void {
  dom.addEventListener("mousedown", (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    let pos: number;
    try {
      pos = view.posAtDOM(dom);
    } catch {
      return;
    }
    const at = Math.min(pos + 1, view.state.doc.length);
    view.dispatch({ selection: { anchor: at }, userEvent: "select.widget" });
    view.focus();
  });
}

abstract class SourceWidget extends WidgetType {
  ignoreEvent(): boolean {
    return true;
  }
}

export class FormulaWidget extends SourceWidget {
  constructor(
    readonly tex: string,
    readonly display: boolean,
  ) {
    super();
  }
  eq(other: FormulaWidget): boolean {
    return other.tex === this.tex && other.display === this.display;
  }
  toDOM(view: EditorView): HTMLElement {
    const span = document.createElement("span");
    span.className = "tq-formula";
    try {
      katex.render(this.tex, span, { displayMode: this.display, throwOnError: false, strict: "ignore", trust: false });
    } catch {
      span.textContent = this.tex;
    }
    revealOnPress(span, view);
    return span;
  }
}

/** Plain text in place of source: an emoji, a decoded entity. */
export class TextWidget extends SourceWidget {
  constructor(
    readonly text: string,
    readonly className = "",
  ) {
    super();
  }
  eq(other: TextWidget): boolean {
    return other.text === this.text && other.className === this.className;
  }
  toDOM(view: EditorView): HTMLElement {
    const span = document.createElement("span");
    if (this.className) span.className = this.className;
    span.textContent = this.text;
    revealOnPress(span, view);
    return span;
  }
}

/** A label that stands for hidden syntax and lets presses through (a callout's default title). */
export class LabelWidget extends WidgetType {
  constructor(readonly text: string) {
    super();
  }
  eq(other: LabelWidget): boolean {
    return other.text === this.text;
  }
  toDOM(): HTMLElement {
    const span = document.createElement("span");
    span.textContent = this.text;
    return span;
  }
}

export class FootnoteRefWidget extends SourceWidget {
  constructor(readonly label: string) {
    super();
  }
  eq(other: FootnoteRefWidget): boolean {
    return other.label === this.label;
  }
  toDOM(view: EditorView): HTMLElement {
    const sup = document.createElement("sup");
    sup.className = "footnote-ref";
    const a = document.createElement("a");
    a.textContent = `[${this.label}]`;
    sup.appendChild(a);
    revealOnPress(sup, view);
    return sup;
  }
}

export class ImageWidget extends SourceWidget {
  constructor(
    readonly src: string,
    readonly alt: string,
  ) {
    super();
  }
  eq(other: ImageWidget): boolean {
    return other.src === this.src && other.alt === this.alt;
  }
  toDOM(view: EditorView): HTMLElement {
    const doc = view.dom.ownerDocument;
    const state = getDocState();
    let url: string | null;
    let dom: HTMLElement;
    if (isDataImageAddress(this.src)) url = this.src;
    else if (isRemoteAddress(this.src)) url = state.remoteImages ? this.src : null;
    else url = resolveImage(this.src, state.path);
    if (url === null) {
      dom = mediaPlaceholder(doc, isRemoteAddress(this.src) ? "remote" : "missing", this.src, this.alt);
    } else {
      const img = doc.createElement("img");
      img.src = url;
      img.alt = this.alt;
      img.referrerPolicy = "no-referrer";
      dom = doc.createElement("span");
      dom.className = "tq-image";
      dom.appendChild(img);
    }
    revealOnPress(dom, view);
    return dom;
  }
}

export class TocWidget extends WidgetType {
  constructor(readonly entries: readonly TocEntry[]) {
    super();
  }
  // The store's text does not change while a block is edited: parse it once.
  private static last: { source: string; widget: TocWidget } | null = null;
  static of(source: string): TocWidget {
    if (TocWidget.last?.source === source) return TocWidget.last.widget;
    const env: { toc?: TocEntry[] } = {};
    parseMarkdown(source, env);
    const widget = new TocWidget(env.toc ?? []);
    TocWidget.last = { source, widget };
    return widget;
  }
  eq(other: TocWidget): boolean {
    return JSON.stringify(other.entries) === JSON.stringify(this.entries);
  }
  ignoreEvent(): boolean {
    return true;
  }
  toDOM(view: EditorView): HTMLElement {
    const span = document.createElement("span");
    span.className = "tq-toc";
    const nav = document.createElement("nav");
    nav.className = "md-toc";
    if (this.entries.length === 0) {
      const p = document.createElement("span");
      p.className = "md-toc-empty";
      p.textContent = "Table of contents";
      nav.appendChild(p);
    }
    const top = this.entries.reduce((m, e) => Math.min(m, e.level), 6);
    for (const entry of this.entries) {
      const a = document.createElement("a");
      a.href = "#" + entry.slug;
      a.textContent = entry.text;
      a.style.display = "block";
      a.style.paddingLeft = `${(entry.level - top) * 1.2}em`;
      nav.appendChild(a);
    }
    span.appendChild(nav);
    span.addEventListener("mousedown", (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      const link = (event.target as Element).closest("a[href]");
      if (link) {
        const id = (link.getAttribute("href") ?? "").slice(1);
        const article = view.dom.closest("article");
        if (article) showAnchor(article, id);
        else document.querySelector(`[id="${CSS.escape(id)}"]`)?.scrollIntoView({ block: "center", behavior: "smooth" });
        return;
      }
      const pos = view.posAtDOM(span);
      view.dispatch({ selection: { anchor: Math.min(pos + 1, view.state.doc.length) } });
      view.focus();
    });
    span.addEventListener("click", (event) => event.preventDefault());
    return span;
  }
}

/** Toggles the first task box of a line: a space becomes "x", anything else a space. */
export function toggleBoxOnLine(view: EditorView, pos: number): void {
  const line = view.state.doc.lineAt(pos);
  const m = /\[([ xX])\]/.exec(line.text);
  if (!m) return;
  const at = line.from + m.index + 1;
  view.dispatch({ changes: { from: at, to: at + 1, insert: m[1] === " " ? "x" : " " }, userEvent: "input.toggle" });
}

export class CheckboxWidget extends WidgetType {
  constructor(
    readonly checked: boolean,
    readonly left: number,
    readonly top: string,
  ) {
    super();
  }
  eq(other: CheckboxWidget): boolean {
    return other.checked === this.checked && other.left === this.left && other.top === this.top;
  }
  ignoreEvent(): boolean {
    return true;
  }
  toDOM(view: EditorView): HTMLElement {
    const box = document.createElement("input");
    box.type = "checkbox";
    box.className = "task-list-item-checkbox";
    box.checked = this.checked;
    box.tabIndex = -1;
    box.style.left = `${this.left}em`;
    if (this.top) box.style.marginTop = this.top;
    box.addEventListener("mousedown", (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      toggleBoxOnLine(view, view.posAtDOM(box));
      view.focus();
    });
    box.addEventListener("click", (event) => event.preventDefault());
    return box;
  }
}

export class CalloutIconWidget extends WidgetType {
  constructor(readonly glyph: string) {
    super();
  }
  eq(other: CalloutIconWidget): boolean {
    return other.glyph === this.glyph;
  }
  ignoreEvent(): boolean {
    return true;
  }
  toDOM(view: EditorView): HTMLElement {
    const span = document.createElement("span");
    span.className = "tq-callout-icon";
    span.setAttribute("data-glyph", this.glyph);
    span.title = "Change callout type";
    span.addEventListener("mousedown", (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      const line = view.state.doc.lineAt(view.posAtDOM(span));
      const box = span.getBoundingClientRect();
      openCalloutMenu({ x: box.left, y: box.bottom + 6 }, line.text, (next) => {
        const now = view.state.doc.line(Math.min(line.number, view.state.doc.lines));
        if (next === null) {
          // The line with its line break (the one before it on the last line).
          const last = now.number === view.state.doc.lines;
          const from = last && now.number > 1 ? now.from - 1 : now.from;
          const to = last ? now.to : now.to + 1;
          view.dispatch({ changes: { from, to }, userEvent: "input.callout" });
        } else {
          view.dispatch({ changes: { from: now.from, to: now.to, insert: next }, userEvent: "input.callout" });
        }
        view.focus();
      });
    });
    return span;
  }
}

export class LineBreakWidget extends WidgetType {
  constructor(readonly visible: boolean) {
    super();
  }
  eq(other: LineBreakWidget): boolean {
    return other.visible === this.visible;
  }
  toDOM(): HTMLElement {
    const span = document.createElement("span");
    if (this.visible) {
      const mark = document.createElement("span");
      mark.className = "tq-br";
      mark.textContent = "↵";
      span.appendChild(mark);
    }
    span.appendChild(document.createElement("br"));
    return span;
  }
}

/** The "↵" shown at the end of a line with a backslash break. */
export class BreakMarkWidget extends WidgetType {
  eq(): boolean {
    return true;
  }
  toDOM(): HTMLElement {
    const span = document.createElement("span");
    span.className = "tq-br";
    span.textContent = "↵";
    return span;
  }
}
