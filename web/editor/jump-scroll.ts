// Jumps inside the canvas (chapters, footnotes, links to headings) bring the
// target's top to the top of the view; find brings its match to a third of it. Blocks away from the view are drawn
// at an estimated height until they come near (`content-visibility`, parked
// chunks), so a single scroll lands short: the heights above the target
// change as the page around it is drawn. The jump is therefore made at once
// and corrected on the following frames until the target stands still.

/** Frames in a row the target must stand at the top before the jump is done. */
const STILL_FRAMES = 3;
/** A jump gives up correcting after this many frames. */
const MAX_FRAMES = 90;

let current: (() => void) | null = null;

const ROOM = "data-jump-room";

/**
 * A target near the end of the page (the footnotes, the last heading) can
 * reach the top only with more room below it: the page's bottom padding
 * grows by what is missing, until the next jump.
 */
function makeRoom(scroller: HTMLElement, delta: number): void {
  const page = scroller.querySelector<HTMLElement>(":scope > article");
  if (!page) return;
  const missing = scroller.scrollTop + delta - (scroller.scrollHeight - scroller.clientHeight);
  if (missing < 1) return;
  const had = Number(page.getAttribute(ROOM) ?? 0);
  page.setAttribute(ROOM, String(had + Math.ceil(missing)));
  page.style.paddingBottom = `calc(${getComputedStyle(page).paddingBottom} + ${Math.ceil(missing)}px)`;
}

/** The room a jump before this one made is taken back. */
function takeRoom(scroller: HTMLElement): void {
  const page = scroller.querySelector<HTMLElement>(`:scope > article[${ROOM}]`);
  if (!page) return;
  page.removeAttribute(ROOM);
  page.style.paddingBottom = "";
}

/** A jump's target: an element, or a range of text. */
export type JumpTarget = Element | Range;

function elementOf(target: JumpTarget): Element | null {
  if (target instanceof Element) return target;
  const node = target.startContainer;
  return node instanceof Element ? node : node.parentElement;
}

/** The element that scrolls the canvas, for a target inside it. */
function scrollerOf(target: JumpTarget): HTMLElement | null {
  return elementOf(target)?.closest<HTMLElement>(".tq-canvas") ?? null;
}

/**
 * Is `el` inside content the browser skips (a far part of the page)? Its
 * box is then not where it will be drawn.
 */
function skipped(el: Element): boolean {
  const check = (el as Element & { checkVisibility?: (o: object) => boolean }).checkVisibility;
  return typeof check === "function" ? !check.call(el, { contentVisibilityAuto: true }) : false;
}

/**
 * Scrolls the canvas so that `target()`'s top meets the view's top, and keeps
 * it there while the page around it settles; a scroll, key or press of the
 * reader's ends it, as does the next jump.
 */
export function jumpToTop(target: () => Element | null): void {
  jumpTo(target, 0);
}

/**
 * As `jumpToTop`, with the target's top at `share` of the view's height
 * from its top. Keys and presses inside `keep` (the find bar, whose keys
 * ask for the jump) leave it going.
 */
export function jumpTo(target: () => JumpTarget | null, share: number, keep?: string): void {
  current?.();
  const first = target();
  const scroller = first ? scrollerOf(first) : null;
  if (!first || !scroller) return;
  let frames = 0;
  let still = 0;
  let lastTop = NaN;
  everyFrame(
    scroller,
    () => {
      const got = target();
      const el = got && elementOf(got);
      if (!got || !el || !el.isConnected || !scroller.isConnected) return false;
      // Inside a part of the page not drawn yet: first go to that part.
      const chunk = skipped(el) ? el.closest(".tq-chunk") : null;
      // A block's own top lies above its first element's margin.
      const aim = chunk ?? (got === el && el.classList.contains("tq-block") ? (el.firstElementChild ?? el) : got);
      const view = scroller.getBoundingClientRect();
      const delta = aim.getBoundingClientRect().top - view.top - (chunk ? 0 : view.height * share);
      if (delta >= 1) makeRoom(scroller, delta);
      if (Math.abs(delta) >= 1) scroller.scrollTop += delta;
      // Standing still: at the top, or as far as the page scrolls.
      const top = scroller.scrollTop;
      if (!chunk && (Math.abs(delta) < 1 || top === lastTop)) still++;
      else still = 0;
      lastTop = top;
      return still < STILL_FRAMES && ++frames < MAX_FRAMES;
    },
    keep,
  );
}

/** What the reader does to take the view back from a jump. */
const READER_EVENTS = ["wheel", "touchstart", "keydown", "pointerdown"] as const;

/**
 * Runs `step` now and then once a frame while it returns true; a scroll, key
 * or press of the reader's (outside `keep`) ends it, as does the next jump.
 * The key that asked for the jump has passed the scroller already and does
 * not end it.
 */
function everyFrame(scroller: HTMLElement, step: () => boolean, keep?: string): void {
  current?.();
  takeRoom(scroller);
  let frame = 0;
  const stop = (event?: Event) => {
    if (keep && event?.target instanceof Element && event.target.closest(keep)) return;
    if (frame) cancelAnimationFrame(frame);
    frame = 0;
    for (const type of READER_EVENTS) scroller.removeEventListener(type, stop, true);
    if (current === stop) current = null;
  };
  current = stop;
  for (const type of READER_EVENTS) scroller.addEventListener(type, stop, { capture: true, passive: true });
  const run = () => {
    frame = 0;
    if (step()) frame = requestAnimationFrame(run);
    else stop();
  };
  run();
}

/** The page is still drawing blocks (their HTML comes in slices). */
function busy(scroller: HTMLElement): boolean {
  return scroller.querySelector(":scope > article")?.getAttribute("aria-busy") === "true";
}

/** A jump to the top or the end gives up after this many frames while the page is still drawing. */
const MAX_EDGE_FRAMES = 600;
/**
 * Frames in a row at the top or the end, with nothing being drawn, before
 * such a jump is done: a part of the page coming into view is drawn a frame
 * or two later, and a smooth scroll under way (an arrow key's) ends late.
 */
const EDGE_STILL_FRAMES = 6;

/**
 * Scrolls the canvas to where `aim` says and keeps it there while the parts
 * drawn on the way take their real heights and the blocks still coming
 * arrive; a scroll, key or press of the reader's ends it, as does the next jump.
 */
function holdAt(scroller: HTMLElement, aim: () => number): void {
  let frames = 0;
  let still = 0;
  everyFrame(scroller, () => {
    if (!scroller.isConnected) return false;
    const to = aim();
    if (Math.abs(to - scroller.scrollTop) >= 1) {
      scroller.scrollTop = to;
      still = 0;
    } else if (!busy(scroller)) {
      still++;
    }
    return still < EDGE_STILL_FRAMES && ++frames < MAX_EDGE_FRAMES;
  });
}

/** Scrolls the canvas to its end, which a long page draws only as it is reached. */
export function jumpToEnd(scroller: HTMLElement): void {
  holdAt(scroller, () => scroller.scrollHeight - scroller.clientHeight);
}

/** Scrolls the canvas to its top. */
export function jumpToStart(scroller: HTMLElement): void {
  holdAt(scroller, () => 0);
}
