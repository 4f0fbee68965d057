// The canvas's pointer and click handling: a click opens the block under it
// in an editor (or follows its link, ticks its task, opens its footnote); a
// press while an editor is open writes it back first and opens the block
// pressed; a click on empty space opens or inserts the nearest paragraph.
import { useCallback } from "react";
import type { MouseEvent as ReactMouseEvent, MutableRefObject, PointerEvent as ReactPointerEvent, RefObject } from "react";
import type { Block, ParsedDocument } from "@/render/blocks";
import type { FootnoteEntry } from "@/check/rules";
import { lineAt } from "@/render/lines";
import { LINK_SELECTOR, linkHref } from "@/render/sanitize";
import { docActions, getDocState } from "@/core/store";
import { calloutIconHit, openCalloutMenu, replaceSourceLine } from "./prose/callout-menu";
import type { CaretPoint, CaretTarget } from "./caret";
import { renderedHitAt } from "./rendered-hit";
import { emptyInsert, emptySpaceAction, endInsertionLine, isCandidate, shiftedLine, toggleTask, type PlacedBlock } from "./line-edits";
import { peekLink } from "./link-peek";
import type { EditInsert, EditSession } from "./protocol";
import { blocksNear, showAnchor } from "./page-blocks";
import { loadEditorCode } from "./editor-code";

/**
 * A press point in a rendered block, with the character pressed there: the
 * editor that opens in the block's place puts its caret on that character
 * however differently it lays out the text.
 */
function pressPoint(block: Element, x: number, y: number): CaretPoint {
  const box = block.getBoundingClientRect();
  const rendered = renderedHitAt(block, x, y) ?? undefined;
  return { x, y, from: { left: box.left, top: box.top }, ...(rendered ? { rendered } : {}) };
}

// Places whose right press is their own: the editor, the find dock, fields.
const KEEPS_RIGHT_PRESS = ".tq-edit, .tq-find, input, textarea, select, [contenteditable]";

/** The canvas's latest values, for handlers that keep their identity across renders. */
export interface CanvasLive {
  parsed: ParsedDocument;
  lint: { footnotes: readonly FootnoteEntry[] };
  previews: boolean;
  readonly: boolean;
  render: (block: Block) => string;
}

export interface CanvasClickParts {
  live: MutableRefObject<CanvasLive>;
  article: RefObject<HTMLElement | null>;
  editRef: MutableRefObject<EditSession | null>;
  /** Set when a press already did the click's work. */
  suppressClick: MutableRefObject<boolean>;
  nextCaret: MutableRefObject<CaretTarget>;
  openEdit: (start: number, end: number, kind: string, caret: CaretTarget, note?: number, insert?: EditInsert) => void;
  /** Writes the open editor back; answers how many lines the document grew by. */
  commitBlockEdit: () => number;
  isProse: (block: Block, text?: string) => boolean;
}

export function useCanvasClicks({
  live,
  article,
  editRef,
  suppressClick,
  nextCaret,
  openEdit,
  commitBlockEdit,
  isProse,
}: CanvasClickParts) {

  const onBlockClick = useCallback(
    (event: ReactMouseEvent<HTMLDivElement>, key: string) => {
      const { parsed: p, lint: l, readonly: ro } = live.current;
      const target = event.target as Element;
      const element = event.currentTarget;
      if (target.closest('.md-blocked[data-blocked="remote"]')) {
        docActions.remoteImages(true);
        return;
      }
      const link = target.closest(LINK_SELECTOR);
      if (link) {
        event.preventDefault();
        const href = linkHref(link);
        if (href.startsWith("#")) {
          if (article.current) showAnchor(article.current, href.slice(1));
        } else {
          peekLink(href, event.nativeEvent);
        }
        return;
      }
      const block = p.blocks.find((b) => b.key === key);
      if (!block) return;
      const box = target.closest("input.task-list-item-checkbox");
      if (box) {
        event.preventDefault();
        if (ro) return;
        const boxes = Array.from(element.querySelectorAll("input.task-list-item-checkbox"));
        const next = toggleTask(getDocState().source, block.start, block.end, boxes.indexOf(box));
        if (next !== null) docActions.edit(next);
        return;
      }
      if (suppressClick.current) return;
      if (ro || target.closest("summary")) return;
      const selection = window.getSelection();
      if (selection && !selection.isCollapsed) return;
      if (calloutIconHit(target, event.clientX)) {
        openCalloutMenu({ x: event.clientX, y: event.clientY + 8 }, p.lines[block.start] ?? "", (line) => {
          const next = replaceSourceLine(getDocState().source, block.start, line);
          if (next !== null) docActions.edit(next);
        });
        return;
      }
      if (block.kind === "footnotes") {
        const item = target.closest("li.footnote-item");
        if (!item) return;
        const index = Array.from(element.querySelectorAll("li.footnote-item")).indexOf(item);
        const entry = l.footnotes.filter((f) => f.definition !== null)[index];
        if (!entry || entry.definitionLine === null) return;
        const line = entry.definitionLine;
        const following = lineAt(getDocState().source, line + 1) ?? "";
        if (following.startsWith("    ") || following.startsWith("\t")) {
          docActions.focus(line, true);
        } else {
          // The footnote is edited where it stands: the page does not move.
          const rendered = renderedHitAt(element, event.clientX, event.clientY, item.querySelector("p") ?? item) ?? undefined;
          openEdit(line, line + 1, "definitions", { x: event.clientX, y: event.clientY, ...(rendered ? { rendered } : {}) }, index);
        }
        return;
      }
      openEdit(block.start, block.end, block.kind, pressPoint(element, event.clientX, event.clientY));
    },
    [openEdit],
  );

  const onPointerDownCapture = useCallback(
    (event: ReactPointerEvent<HTMLDivElement>) => {
      // A press may open a block: the editors start loading now, not at the click.
      loadEditorCode();
      suppressClick.current = false;
      const edit = editRef.current;
      if (!edit || event.button !== 0) return;
      const target = event.target as Element;
      if (target.closest(".tq-edit, .tq-hover")) return;
      // The find dock's fields keep the press (and the focus); replacing needs the edit written back.
      if (target.closest(".tq-find")) {
        commitBlockEdit();
        return;
      }
      event.preventDefault();
      const element = target.closest(".tq-block[data-line]");
      // Taken before the commit: the page below the closed editor moves.
      const point = element && pressPoint(element, event.clientX, event.clientY);
      const d = commitBlockEdit();
      if (target.closest("a, input, summary")) return;
      // The press did the click's work: closing here, opening below.
      suppressClick.current = true;
      if (!element || !point || element.getAttribute("data-kind") === "footnotes") return;
      const line = Number(element.getAttribute("data-line"));
      nextCaret.current = point;
      docActions.focus(shiftedLine(line, edit.end, d), true);
    },
    [commitBlockEdit],
  );

  // Keeps the focus where the press put it (the new editor), not on the page.
  // A right press beside the open editor leaves it the focus as well: the
  // menu it opens hands the focus back to it, caret and all, when it closes.
  const onMouseDownCapture = useCallback((event: ReactMouseEvent<HTMLDivElement>) => {
    if (suppressClick.current) event.preventDefault();
    else if (event.button === 2 && editRef.current && !(event.target as Element).closest(KEEPS_RIGHT_PRESS)) event.preventDefault();
  }, []);

  const onEmptyClick = useCallback(
    (event: ReactMouseEvent<HTMLDivElement>) => {
      if (suppressClick.current) {
        suppressClick.current = false;
        return;
      }
      const { parsed: p, readonly: ro } = live.current;
      if (editRef.current || ro) return;
      const target = event.target as Element;
      if (target.closest(".tq-block, .tq-edit, .tq-hover, .tq-find")) return;
      const selection = window.getSelection();
      if (selection && !selection.isCollapsed) return;
      const placed: PlacedBlock<Block>[] = [];
      const elements = new Map<Block, Element>();
      const near = article.current ? blocksNear(article.current, event.clientY, "[data-line]").blocks : [];
      for (const el of near) {
        const kind = el.getAttribute("data-kind");
        if (kind === "footnotes" || kind === "definitions") continue;
        const line = Number(el.getAttribute("data-line"));
        const block = p.blocks.find((b) => b.start === line && isCandidate(b));
        if (!block) continue;
        const rect = el.getBoundingClientRect();
        placed.push({ block, top: rect.top, bottom: rect.bottom });
        elements.set(block, el);
      }
      const action = emptySpaceAction(placed, event.clientY, (b) => isProse(b));
      if (!action) return;
      if (action.type === "open") {
        const el = elements.get(action.block);
        const caret: CaretTarget =
          action.caret === "start" || !el ? "start" : pressPoint(el, event.clientX, event.clientY);
        openEdit(action.block.start, action.block.end, action.block.kind, caret);
      } else {
        const line = action.type === "insert" ? action.line : endInsertionLine(getDocState().source);
        openEdit(line, line, "paragraph", "end", -1, emptyInsert);
      }
    },
    [isProse, openEdit],
  );

  return { onBlockClick, onPointerDownCapture, onMouseDownCapture, onEmptyClick };
}
