// The canvas's reading aids: the section being read (for the chapters panel),
// the centre block of focus mode and the caret kept mid-screen in typewriter
// mode. Each listens only while it is on and cancels its pending frame.
import { useEffect, type RefObject } from "react";
import { docActions } from "@/core/store";
import { blocksNear, lastHeadingFrom } from "../page-blocks";
import { firstBottomAtOrBelow, focusReference, lastTopAtOrAbove, typewriterOffset } from "./geometry";

/** Runs `fn` at most once per animation frame. */
function perFrame(fn: () => void): { run: () => void; cancel: () => void } {
  let frame = 0;
  return {
    run: () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        fn();
      });
    },
    cancel: () => {
      if (frame) cancelAnimationFrame(frame);
      frame = 0;
    },
  };
}

/** Below the scroller's top by this much a heading counts as read. */
export const SECTION_REACH = 140;

const HEADING = '[data-kind="heading"]';

function trackSection(scroller: HTMLElement, article: HTMLElement): void {
  const reference = scroller.getBoundingClientRect().top + SECTION_REACH;
  const { blocks: headings, above } = blocksNear(article, reference, HEADING);
  const index = lastTopAtOrAbove(headings.length, (i) => headings[i].getBoundingClientRect().top, reference);
  docActions.section(index < 0 ? lastHeadingFrom(above) : Number(headings[index].getAttribute("data-line")));
}

/** Keeps the store's section on the heading last scrolled past. */
export function useSectionTracking(scroller: RefObject<HTMLElement | null>, article: RefObject<HTMLElement | null>, version: unknown): void {
  useEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const frame = perFrame(() => {
      if (scroller.current && article.current) trackSection(scroller.current, article.current);
    });
    frame.run();
    el.addEventListener("scroll", frame.run, { passive: true });
    return () => {
      el.removeEventListener("scroll", frame.run);
      frame.cancel();
    };
  }, [scroller, article, version]);
}

const CENTRE = "data-centre";

function markCentre(scroller: HTMLElement, article: HTMLElement): void {
  const box = scroller.getBoundingClientRect();
  const reference = focusReference(box.top, scroller.scrollTop, box.height);
  const { blocks } = blocksNear(article, reference);
  const index = firstBottomAtOrBelow(blocks.length, (i) => blocks[i].getBoundingClientRect().bottom, reference);
  const centre = index < 0 ? null : blocks[index];
  for (const el of Array.from(article.querySelectorAll(`[${CENTRE}]`))) if (el !== centre) el.removeAttribute(CENTRE);
  centre?.setAttribute(CENTRE, "");
}

/**
 * Focus mode's centre block, marked again whenever the blocks or the open
 * editor change, since a replaced block element comes without the mark.
 */
export function useFocusCentre(
  on: boolean,
  scroller: RefObject<HTMLElement | null>,
  article: RefObject<HTMLElement | null>,
  blocks: unknown,
  editing: unknown,
): void {
  useEffect(() => {
    const el = scroller.current;
    if (!on || !el) return;
    const frame = perFrame(() => {
      if (scroller.current && article.current) markCentre(scroller.current, article.current);
    });
    if (article.current) markCentre(el, article.current);
    el.addEventListener("scroll", frame.run, { passive: true });
    return () => {
      el.removeEventListener("scroll", frame.run);
      frame.cancel();
      for (const b of Array.from(article.current?.querySelectorAll(`[${CENTRE}]`) ?? [])) b.removeAttribute(CENTRE);
    };
  }, [on, scroller, article, blocks, editing]);
}

function caretBox(selection: Selection): DOMRect | null {
  if (selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0).cloneRange();
  range.collapse(false);
  const first = range.getClientRects()[0];
  if (first) return first;
  const parent = selection.focusNode instanceof Element ? selection.focusNode : selection.focusNode?.parentElement;
  return parent?.getBoundingClientRect() ?? null;
}

function centreCaret(scroller: HTMLElement): void {
  const selection = window.getSelection();
  const focus = selection?.focusNode;
  const owner = focus instanceof Element ? focus : focus?.parentElement;
  if (!selection || !owner?.closest(".tq-edit") || !scroller.contains(owner)) return;
  const caret = caretBox(selection);
  if (!caret) return;
  const offset = typewriterOffset(caret, scroller.getBoundingClientRect());
  if (offset !== 0) scroller.scrollBy({ top: offset, behavior: "smooth" });
}

/** Typewriter mode: the caret line stays mid-screen; a mouse drag waits for its release. */
export function useTypewriter(on: boolean, scroller: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const el = scroller.current;
    if (!on || !el) return;
    let pressed = false;
    const check = () => {
      if (scroller.current) centreCaret(scroller.current);
    };
    const down = () => void (pressed = true);
    const up = () => {
      pressed = false;
      if (window.getSelection()?.isCollapsed) check();
    };
    const change = () => {
      if (!pressed) check();
    };
    check();
    document.addEventListener("selectionchange", change);
    window.addEventListener("mousedown", down, true);
    window.addEventListener("mouseup", up, true);
    return () => {
      document.removeEventListener("selectionchange", change);
      window.removeEventListener("mousedown", down, true);
      window.removeEventListener("mouseup", up, true);
    };
  }, [on, scroller]);
}
