// The keys that scroll the document work whenever no field or editor has the
// keyboard. With the focus on the canvas's scroller the browser scrolls it
// itself; with the focus nowhere (the element that had it went away) the
// browser would scroll the window, which never scrolls here, so the scroller
// takes the focus and the key. The jumps to the top and the end are made
// here in either case: the end of a long page is drawn only as it is reached.
import { jumpToEnd, jumpToStart } from "./jump-scroll";

export type ScrollKey =
  | { type: "by"; pages: number }
  | { type: "lines"; lines: number }
  | { type: "start" }
  | { type: "end" }
  | null;

type KeyFacts = Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "altKey" | "shiftKey">;

/** What a key asks of the page, or null for a key that does not scroll it. */
export function scrollKey(e: KeyFacts): ScrollKey {
  if (e.altKey) return null;
  const mod = e.ctrlKey || e.metaKey;
  if (e.key === "Home") return { type: "start" };
  if (e.key === "End") return { type: "end" };
  if (mod) return null;
  switch (e.key) {
    case "PageDown":
      return { type: "by", pages: 1 };
    case "PageUp":
      return { type: "by", pages: -1 };
    case " ":
      return { type: "by", pages: e.shiftKey ? -1 : 1 };
    case "ArrowDown":
      return { type: "lines", lines: 1 };
    case "ArrowUp":
      return { type: "lines", lines: -1 };
    default:
      return null;
  }
}

/** A page step keeps a little of the view in sight, as browsers do. */
const PAGE_SHARE = 0.875;
const LINE_PX = 40;

function nowhere(el: Element | null): boolean {
  return !el || el === document.body || el === document.documentElement || !el.isConnected;
}

/** Installs the keys for `scroller`; answers the function that removes them. */
export function installScrollKeys(scroller: HTMLElement): () => void {
  const onKey = (e: KeyboardEvent) => {
    if (e.defaultPrevented || e.isComposing) return;
    const key = scrollKey(e);
    if (!key) return;
    const active = document.activeElement;
    const lost = nowhere(active);
    if (!lost && active !== scroller) return;
    if (key.type === "start" || key.type === "end") {
      e.preventDefault();
      if (lost) scroller.focus({ preventScroll: true });
      if (key.type === "start") jumpToStart(scroller);
      else jumpToEnd(scroller);
      return;
    }
    // On the scroller the browser's own scrolling (smooth where it is) stands.
    if (!lost) return;
    e.preventDefault();
    scroller.focus({ preventScroll: true });
    const by = key.type === "by" ? key.pages * scroller.clientHeight * PAGE_SHARE : key.lines * LINE_PX;
    scroller.scrollBy({ top: by });
  };
  window.addEventListener("keydown", onKey);
  return () => window.removeEventListener("keydown", onKey);
}
