// Follows a block editor's selection and focus for the floating format bar
// and the fixed toolbar.
import { ViewPlugin, type EditorView, type ViewUpdate } from "@codemirror/view";
import type { Extension } from "@codemirror/state";
import { activeEditorChanged, getActiveEditor, setActiveEditor } from "./active";
import { askLinkEffect, linkAt } from "./links";
import { headingLevel } from "./lines";
import { activeFormats, type FormatName } from "./spans";

export interface FormatBarState {
  view: EditorView;
  top: number;
  left: number;
  bottom: boolean;
  formats: ReadonlySet<FormatName>;
  level: number;
  link: string | null;
  asked: boolean;
}

export type SetBar = (bar: FormatBarState | null) => void;

const EDGE = 120;
const BELOW_WITHIN = 64;

function barHasFocus(view: EditorView): boolean {
  const active = view.dom.ownerDocument.activeElement;
  const edit = view.dom.closest(".tq-edit");
  return Boolean(active && edit && edit.contains(active) && active.closest(".tq-format"));
}

/** Where the bar stands for the editor's selection, or null for no bar. */
export function measureBar(view: EditorView, asked: boolean, held: boolean): FormatBarState | null {
  if (held) return null;
  const edit = view.dom.closest(".tq-edit") as HTMLElement | null;
  if (!edit) return null;
  const inBar = barHasFocus(view);
  if (!view.hasFocus && !inBar) return null;
  const state = view.state;
  const sel = state.selection.main;
  const link = linkAt(state, sel.from, sel.to);
  if (sel.empty && !link && !asked && !inBar) return null;
  const start = view.coordsAtPos(sel.from, 1);
  const end = view.coordsAtPos(sel.to, -1);
  if (!start || !end) return null;
  const box = edit.getBoundingClientRect();
  const sameLine = Math.abs(start.top - end.top) < 2;
  const anchor = sameLine ? (start.left + end.right) / 2 : start.left;
  const scroller = edit.closest(".tq-canvas");
  const origin = scroller ? scroller.getBoundingClientRect().top : 0;
  const higherTop = Math.min(start.top, end.top);
  const c = higherTop - origin;
  const bottom = c < BELOW_WITHIN;
  const top = (bottom ? Math.max(start.bottom, end.bottom) : higherTop) - box.top;
  const left = Math.min(Math.max(anchor - box.left, EDGE), box.width - EDGE);
  return {
    view,
    top,
    left,
    bottom,
    formats: activeFormats(state),
    level: headingLevel(state),
    link: link ? link.href : null,
    asked,
  };
}

export function formatBarTracker(setBar: SetBar, blocks: boolean): Extension {
  return ViewPlugin.fromClass(
    class {
      held = false;
      private readonly onDown: (e: MouseEvent) => void;
      private readonly onUp: () => void;
      constructor(readonly view: EditorView) {
        this.onDown = (e) => {
          if (e.button !== 0) return;
          this.held = true;
          setBar(null);
        };
        this.onUp = () => {
          if (!this.held) return;
          this.held = false;
          this.measure(false);
        };
        view.dom.addEventListener("mousedown", this.onDown);
        view.dom.ownerDocument.addEventListener("mouseup", this.onUp);
        if (view.hasFocus) setActiveEditor({ view, blocks });
      }
      measure(asked: boolean): void {
        const view = this.view;
        view.requestMeasure({
          read: () => measureBar(view, asked, this.held),
          write: (bar) => setBar(bar),
        });
      }
      update(update: ViewUpdate): void {
        const asked = update.transactions.some((tr) => tr.effects.some((e) => e.is(askLinkEffect)));
        if (update.focusChanged) {
          if (update.view.hasFocus) setActiveEditor({ view: update.view, blocks });
          else if (
            getActiveEditor()?.view === update.view &&
            !barHasFocus(update.view) &&
            update.view.dom.ownerDocument.hasFocus()
          ) {
            // Focus gone to another part of the page; a native menu keeps the editor active.
            setActiveEditor(null);
          }
        }
        if (update.selectionSet || update.docChanged || update.focusChanged || asked) {
          this.measure(asked);
          activeEditorChanged(update.view);
        }
      }
      destroy(): void {
        this.view.dom.removeEventListener("mousedown", this.onDown);
        this.view.dom.ownerDocument.removeEventListener("mouseup", this.onUp);
        if (getActiveEditor()?.view === this.view) setActiveEditor(null);
      }
    },
  );
}
