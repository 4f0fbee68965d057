"use client";

// The canvas's aids over the rendered blocks: the hover tools beside the block
// under the pointer ("Add below" and, for tables, code and diagrams, a copy
// button), the gap line between blocks, and the reading modes. Its own state,
// so pointer movement re-renders only this, never the blocks.
import { createElement, useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import type { MouseEvent as ReactMouseEvent, RefObject, SyntheticEvent } from "react";
import type { Block } from "@/render/blocks";
import { parseDocument } from "@/render/blocks";
import { Icon } from "@/ui/icons";
import { openContextMenu } from "@/ui/context-menu";
import type { MenuItem } from "@/ui/menu-item";
import { formatTable } from "@/check/table-model";
import { pickTableSize } from "@/tables/size-picker";
import { copyBlockAt } from "@/pdf/rich/clipboard";
import type { CaretTarget } from "../caret";
import type { EditInsert, EditSession } from "../protocol";
import { insertItems, type InsertItem } from "../prose/insert-items";
import { copyLabels, findGap, insertLineAfter, sameGap, type Gap, type HoverTarget } from "./geometry";
import { blocksNear, pageBlockAtLine, pageEditor } from "../page-blocks";
import { placeTools } from "./place-tools";
import { useFocusCentre, useSectionTracking, useTypewriter } from "./reading-modes";
import { copyRenderedSelection } from "./selection-copy";
import "./hover.css";

/** What the aids may do with the canvas's one open editor. */
export interface CanvasEditApi {
  current(): EditSession | null;
  /** Writes back the open editor; answers the line delta. */
  commit(): number;
  openEdit(start: number, end: number, kind: string, caret: CaretTarget, note: number, insert: EditInsert): void;
}

export interface CanvasAidsProps {
  scroller: RefObject<HTMLDivElement | null>;
  article: RefObject<HTMLElement | null>;
  blocks: readonly Block[];
  /** Changes whenever the blocks on the page may have been replaced. */
  editing: EditSession | null;
  readonly: boolean;
  focusMode: boolean;
  typewriter: boolean;
  api: CanvasEditApi;
}

function gapCandidates(article: HTMLElement, y: number): HTMLElement[] {
  return blocksNear(article, y, '[data-line]:not([data-readonly], [data-kind="definitions"])').blocks;
}

export default function CanvasAids({ scroller, article, blocks, editing, readonly, focusMode, typewriter, api }: CanvasAidsProps) {
  const [target, setTarget] = useState<HoverTarget>(null);
  const [gap, setGap] = useState<Gap | null>(null);
  const tools = useRef<HTMLDivElement>(null);
  const live = useRef({ blocks, readonly, target, api });
  live.current = { blocks, readonly, target, api };

  // ---- pointer tracking ------------------------------------------------
  useEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const clear = () => {
      setTarget(null);
      setGap(null);
    };
    const move = (event: MouseEvent) => {
      const page = article.current;
      if (event.buttons !== 0 || live.current.readonly || !page) return clear();
      const over = event.target instanceof Element ? event.target : null;
      const block = over?.closest<HTMLElement>(".tq-block[data-line]");
      if (block && page.contains(block) && !block.hasAttribute("data-readonly")) {
        setTarget(block.classList.contains("tq-edit") ? "edit" : Number(block.getAttribute("data-line")));
        setGap(null);
        return;
      }
      if (over?.closest(".tq-hover, .tq-format")) {
        setGap(null);
        return;
      }
      const candidates = gapCandidates(page, event.clientY);
      const found = findGap(candidates.length, (i) => candidates[i].getBoundingClientRect(), event.clientY, page.getBoundingClientRect());
      if (found) setTarget(null);
      setGap((was) => (sameGap(was, found) ? was : found));
    };
    el.addEventListener("mousemove", move);
    el.addEventListener("mouseleave", clear);
    el.addEventListener("keydown", clear);
    return () => {
      el.removeEventListener("mousemove", move);
      el.removeEventListener("mouseleave", clear);
      el.removeEventListener("keydown", clear);
    };
  }, [scroller, article]);

  useEffect(() => {
    const el = scroller.current;
    if (!el) return;
    el.toggleAttribute("data-gap", gap !== null);
    return () => el.removeAttribute("data-gap");
  }, [scroller, gap]);

  // ---- placing the tools after every render ------------------------------
  const shownFor = useRef<Element | null>(null);
  useLayoutEffect(() => {
    const box = tools.current;
    const page = article.current;
    if (!box || !page) return;
    const hovered =
      target === null || readonly
        ? null
        : target === "edit"
          ? pageEditor(page)
          : pageBlockAtLine(page, target, ":not(.tq-edit)");
    const placed = hovered ? placeTools(hovered, page) : null;
    if (!hovered || !placed) {
      box.hidden = true;
      shownFor.current = null;
      return;
    }
    box.style.setProperty("--from", `${placed.from}px`);
    box.style.setProperty("--to", `${placed.to}px`);
    box.style.top = `${placed.top}px`;
    const copy = box.querySelector<HTMLElement>("[data-end]");
    const label = copyLabels[hovered.getAttribute("data-kind") ?? ""];
    if (copy) {
      copy.hidden = !label;
      copy.setAttribute("aria-label", label ?? "");
      copy.title = label ?? "";
    }
    if (shownFor.current !== hovered) {
      // A new block: the buttons fade in again after their delay.
      for (const button of Array.from(box.children) as HTMLElement[]) {
        button.style.animation = "none";
        void button.offsetWidth;
        button.style.animation = "";
      }
      shownFor.current = hovered;
    }
    box.hidden = false;
  });

  // ---- the buttons -------------------------------------------------------
  const lineAfter = useCallback((at: HoverTarget) => {
    const { api: a, blocks: b } = live.current;
    return insertLineAfter(at, b, a.current(), () => a.commit());
  }, []);

  const insertFromMenu = useCallback(
    async (at: HoverTarget, item: InsertItem, anchor: DOMRect) => {
      let text = item.text;
      if (item.label === "Table") {
        const size = await pickTableSize({ x: anchor.left, y: anchor.bottom + 6 });
        if (!size) return;
        const row = () => Array.from({ length: size.columns }, () => "");
        text = formatTable({ align: row().map(() => null), rows: Array.from({ length: size.rows }, row) });
      }
      const line = lineAfter(at);
      const kind = parseDocument(text).blocks[0]?.kind ?? "paragraph";
      live.current.api.openEdit(line, line, kind, item.caret ?? "end", -1, { text, keep: item.keep });
    },
    [lineAfter],
  );

  const onAdd = (event: ReactMouseEvent<HTMLButtonElement>) => {
    const at = live.current.target;
    if (at === null) return;
    const box = event.currentTarget.getBoundingClientRect();
    const items: MenuItem[] = insertItems.map((entry) =>
      entry === null
        ? { type: "separator" }
        : {
            label: entry.label,
            icon: createElement(Icon, { name: entry.icon }),
            onSelect: () => void insertFromMenu(at, entry, box),
          },
    );
    openContextMenu({ x: box.left, y: box.bottom + 4 }, "Add", items);
  };

  const onCopy = () => {
    const at = live.current.target;
    if (at === null) return;
    void copyBlockAt(lineAfter(at) - 1);
  };

  // ---- reading modes and copy ------------------------------------------
  useSectionTracking(scroller, article, blocks);
  useFocusCentre(focusMode, scroller, article, blocks, editing);
  useTypewriter(typewriter, scroller);
  useEffect(() => {
    const copy = (event: ClipboardEvent) => copyRenderedSelection(event, article.current);
    document.addEventListener("copy", copy);
    return () => document.removeEventListener("copy", copy);
  }, [article]);

  const keep = (event: SyntheticEvent) => event.preventDefault();
  return (
    <>
      <div className="tq-hover" ref={tools} hidden onPointerDown={keep} onMouseDown={keep}>
        <button type="button" aria-label="Add below" title="Add below" onClick={onAdd}>
          <Icon name="plus" />
        </button>
        <button type="button" data-end="" hidden onClick={onCopy}>
          <Icon name="copy" />
        </button>
      </div>
      <div
        className="tq-gap"
        aria-hidden="true"
        hidden={gap === null}
        style={gap ? { top: gap.top - gap.height / 2, left: gap.left, width: gap.width, height: gap.height } : undefined}
      >
        <Icon name="plus" />
      </div>
    </>
  );
}
