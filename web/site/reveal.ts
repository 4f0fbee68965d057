// Scroll reveal: marks each `[data-reveal]` element and each `.mk-shot`
// frame with data-in="1" the first time it enters the view; the site
// stylesheet animates what carries the mark.
export const REVEAL_SELECTOR = "[data-reveal], .mk-shot";
export const REVEAL_OPTIONS: IntersectionObserverInit = { rootMargin: "0px 0px -12% 0px", threshold: 0.08 };

/** Starts observing; returns the function that stops it. */
export function observeReveals(root: ParentNode = document): () => void {
  const targets = Array.from(root.querySelectorAll<HTMLElement>(REVEAL_SELECTOR));
  if (typeof IntersectionObserver === "undefined") {
    // Without an observer nothing would ever show; show everything now.
    for (const el of targets) el.setAttribute("data-in", "1");
    return () => {};
  }
  const observer = new IntersectionObserver((entries) => {
    for (const entry of entries) {
      if (!entry.isIntersecting) continue;
      entry.target.setAttribute("data-in", "1");
      observer.unobserve(entry.target);
    }
  }, REVEAL_OPTIONS);
  for (const el of targets) observer.observe(el);
  return () => observer.disconnect();
}

/** The header is marked stuck past this many pixels of scroll. */
export const STUCK_AFTER_PX = 8;

export function isStuck(scrollY: number, sheetOpen: boolean): boolean {
  return sheetOpen || scrollY > STUCK_AFTER_PX;
}
