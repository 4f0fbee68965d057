// Which edge panels show, and the pointer rule that opens and closes them on
// hover. Pure: the timers are passed in, so the rule is tested alone.
import { measureEms, textSizePx } from "@/render/reading";

export type Edge = "left" | "right";

export const OPEN_WITHIN_PX = 28;
export const CLOSE_BEYOND_PX = 312;
export const OPEN_DELAY_MS = 90;
export const CLOSE_DELAY_MS = 260;
/** Room the two pinned panels need beside the text column. */
export const PINNED_ROOM_PX = 592;

/** Wide enough to pin: text size × line width in em + 592 px (1238 px for the defaults). */
export function isWide(bodyWidth: number, size: string, measure: string): boolean {
  const px = textSizePx[size] ?? textSizePx.m;
  const ems = measureEms[measure] ?? measureEms.medium;
  return bodyWidth >= px * ems + PINNED_ROOM_PX;
}

export interface EdgeInputs {
  wide: boolean;
  chaptersSetting: string;
  menuSetting: string;
  chaptersAsked: boolean;
  sideAsked: boolean;
  hover: Record<Edge, boolean>;
  peekOpen: boolean;
}

export interface EdgeView {
  leftPinned: boolean;
  rightPinned: boolean;
  leftOpen: boolean;
  rightOpen: boolean;
}

export function edgeView(i: EdgeInputs): EdgeView {
  const leftPinned = i.wide && i.chaptersSetting === "always";
  const rightPinned = i.wide && i.menuSetting === "always";
  return {
    leftPinned,
    rightPinned,
    leftOpen: leftPinned || i.chaptersAsked || i.hover.left,
    rightOpen: rightPinned || i.sideAsked || (i.hover.right && !i.peekOpen),
  };
}

export interface Timers {
  set(fn: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

const realTimers: Timers = {
  set: (fn, ms) => setTimeout(fn, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/**
 * The hover rule. Per edge: within 28 px schedules open (90 ms), beyond
 * 312 px schedules close (260 ms), in between cancels the pending change.
 * A value already pending is not scheduled again; a value already held
 * cancels the pending opposite and schedules nothing.
 */
export function createEdgeHover(onChange: (edge: Edge, open: boolean) => void, timers: Timers = realTimers) {
  const state: Record<Edge, boolean> = { left: false, right: false };
  const pending: Record<Edge, { value: boolean; handle: unknown } | null> = { left: null, right: null };

  const cancel = (edge: Edge) => {
    const p = pending[edge];
    if (p) timers.clear(p.handle);
    pending[edge] = null;
  };
  const schedule = (edge: Edge, value: boolean) => {
    if (pending[edge]?.value === value) return;
    cancel(edge);
    if (state[edge] === value) return;
    const handle = timers.set(() => {
      pending[edge] = null;
      state[edge] = value;
      onChange(edge, value);
    }, value ? OPEN_DELAY_MS : CLOSE_DELAY_MS);
    pending[edge] = { value, handle };
  };
  const byDistance = (edge: Edge, distance: number) => {
    if (distance <= OPEN_WITHIN_PX) schedule(edge, true);
    else if (distance > CLOSE_BEYOND_PX) schedule(edge, false);
    else cancel(edge);
  };

  return {
    state,
    /** A pointer move at x inside a body spanning [left, right]. */
    move(x: number, left: number, right: number) {
      byDistance("left", x - left);
      byDistance("right", right - x);
    },
    leave() {
      schedule("left", false);
      schedule("right", false);
    },
    dispose() {
      cancel("left");
      cancel("right");
    },
  };
}
