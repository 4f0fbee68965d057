// The document store: the one document of this window, its saved text, its
// undo history and the panels around it. Module-level state with a listener
// list; only `docActions` writes it.
import { useSyncExternalStore } from "react";
import { carryEdit, startRepair } from "@/check/first-stretch";
import type { RepairJob } from "@/check/piece-repair";
import { getSettings, remoteImagesDefault } from "@/render/reading";
import { runInSlices } from "@/render/run-in-slices";
import type { BrowserFileHandle, FileRef, LineEnding, OpenedFile } from "./file-types";
import { uniformBreaks, type DiskForm, type DiskText } from "./line-breaks";
import {
  applyChange,
  changeBetween,
  composeChanges,
  fitBudget,
  pushPast,
  revertChange,
  type TextChange,
} from "./undo-history";

export type { FileRef, OpenedFile } from "./file-types";

export type SidePanel = "menu" | "appearance" | "sources";
export type DocView = "canvas" | "source";

export interface ExternalChange {
  /** The file's text on disk, LF line ends. */
  text: string;
  mtime: number;
  /** How it lies on disk (its lines' breaks, mark and encoding). */
  form?: DiskForm;
}

export interface FocusRequest {
  line: number;
  edit: boolean;
  nonce: number;
}

export interface DocumentState {
  screen: "home" | "doc";
  id: string;
  name: string;
  path: string | null;
  handle: BrowserFileHandle | null;
  source: string;
  saved: string;
  lineEnding: LineEnding;
  savedLineEnding: LineEnding;
  bom: boolean;
  /**
   * The file as last read or written (LF text and each line's break), so a
   * save gives untouched lines their own breaks back; null for a draft.
   */
  disk: DiskText | null;
  mtime: number | null;
  view: DocView;
  chapters: boolean;
  side: SidePanel | null;
  section: number | null;
  inspector: boolean;
  remoteImages: boolean;
  external: ExternalChange | null;
  /** Undo steps, oldest first; each leads from an older text to the next. */
  past: readonly TextChange[];
  /** Redo steps, nearest first; each leads from the text before it onwards. */
  future: readonly TextChange[];
  focus: FocusRequest | null;
  /**
   * A draft (no file) whose last write into the library failed. Such a draft
   * counts as unsaved until a library write succeeds, so it is never dropped
   * without a question.
   */
  draftUnsaved: boolean;
  /**
   * The repair of a long text is still going on: `source` and `saved` hold
   * its repaired first stretch only. Whatever reads the whole text calls
   * `settleRepair` first (see `commitActiveEdit`).
   */
  repairing: boolean;
}

/** Coalescing edits closer together than this form one undo step. */
export const COALESCE_MS = 1200;

export function initialDocState(): DocumentState {
  return {
    screen: "home",
    id: "",
    name: "Untitled",
    path: null,
    handle: null,
    source: "",
    saved: "",
    lineEnding: "lf",
    savedLineEnding: "lf",
    bom: false,
    disk: null,
    mtime: null,
    view: "canvas",
    chapters: false,
    side: null,
    section: null,
    inspector: false,
    remoteImages: false,
    external: null,
    past: [],
    future: [],
    focus: null,
    draftUnsaved: false,
    repairing: false,
  };
}

const INITIAL = initialDocState();

let state: DocumentState = INITIAL;
const listeners = new Set<() => void>();
let lastCoalesceAt = 0;
let focusNonce = 0;

/** Work per task while the rest of a long text is repaired. */
const REPAIR_SLICE_MS = 12;

interface PendingRepair {
  job: RepairJob;
  /** The repaired first stretch the store holds meanwhile. */
  head: string;
  /** For a reload: the text before it, whose undo step is made whole at the end. */
  before: string | null;
  stop: () => void;
}

let pending: PendingRepair | null = null;
let repaired: Array<() => void> = [];

/**
 * Takes in `text` repaired: a long text's first stretch now, the whole once
 * the rest is repaired between frames (`finishRepair`). Answers what the
 * store holds now.
 */
function beginRepair(text: string, before: string | null = null): string {
  dropRepair();
  const { head, job } = startRepair(text);
  if (job) {
    const stop = runInSlices(
      () => job.run(REPAIR_SLICE_MS),
      () => finishRepair(),
    );
    pending = { job, head, before, stop };
  }
  return head;
}

/** Forgets a repair whose text is no longer shown. */
function dropRepair(): void {
  if (!pending) return;
  pending.stop();
  pending = null;
  wakeRepaired();
}

function wakeRepaired(): void {
  const waiting = repaired;
  repaired = [];
  for (const wake of waiting) wake();
}

/** Puts the whole repaired text in place of its first stretch, in one step that is no edit. */
function finishRepair(): void {
  const p = pending;
  if (!p) return;
  pending = null;
  p.stop();
  const whole = p.job.result!;
  const patch: Partial<DocumentState> = { source: whole, saved: whole, repairing: false };
  // A reload's undo step led to the first stretch; it now leads to the whole.
  if (p.before !== null && state.past.length > 0) {
    const past = state.past.slice();
    past[past.length - 1] = changeBetween(p.before, whole);
    patch.past = fitBudget(past, state.future).past;
  }
  setDocState(patch);
  wakeRepaired();
}

/**
 * Repairs the rest of a long text now, if it is not done yet. Everything that
 * reads or writes the whole text calls this first; nothing else changes the
 * text meanwhile, so the store still holds the first stretch as shown.
 */
export function settleRepair(): void {
  if (!pending) return;
  pending.job.run(Infinity);
  finishRepair();
}

/** Resolves once no repair is going on. */
export function whenRepaired(): Promise<void> {
  return pending ? new Promise((resolve) => repaired.push(resolve)) : Promise.resolve();
}

function setDocState(patch: Partial<DocumentState>): void {
  state = { ...state, ...patch };
  for (const listener of [...listeners]) listener();
}

/**
 * Adds a listener; answers the function that removes it. Components use
 * `useDocState`; this is for the store's own hook and for tests.
 */
export function subscribeDocState(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function getDocState(): DocumentState {
  return state;
}

/**
 * Subscribes a component to one value of the record. Selectors answer a field
 * or a computed scalar, never a fresh object.
 */
export function useDocState<T>(selector: (s: DocumentState) => T): T {
  return useSyncExternalStore(
    subscribeDocState,
    () => selector(state),
    () => selector(INITIAL),
  );
}

export function hasFile(s: DocumentState = state): boolean {
  return s.path != null || s.handle != null;
}

/**
 * A document with a file is dirty when its text or line ending differs from
 * the saved one. A draft lives in the library and is dirty only while its
 * last library write failed.
 */
export function isDirty(s: DocumentState = state): boolean {
  if (s.screen !== "doc") return false;
  if (!hasFile(s)) return s.draftUnsaved;
  return s.source !== s.saved || s.lineEnding !== s.savedLineEnding;
}

export function fileRefOf(s: DocumentState = state): FileRef {
  return { name: s.name, path: s.path, handle: s.handle };
}

export function newDocId(): string {
  return crypto.randomUUID();
}

function toLf(text: string): string {
  return text.replace(/\r\n?/g, "\n");
}

function eolOf(ending: LineEnding | null): "\n" | "\r\n" | null {
  return ending === "crlf" ? "\r\n" : ending === "lf" ? "\n" : null;
}

function settingLineEnding(): LineEnding {
  try {
    return getSettings().lineEnding === "crlf" ? "crlf" : "lf";
  } catch {
    return "lf";
  }
}

function remoteDefault(): boolean {
  try {
    return remoteImagesDefault();
  } catch {
    return false;
  }
}

/** The disk record of a file's text: only the fields that say something. */
function diskOf(text: string, form: DiskForm & Pick<DiskText, "breaks">): DiskText {
  const disk: DiskText = { text, breaks: form.breaks };
  if (form.encoding) disk.encoding = form.encoding;
  if (form.lines) disk.lines = form.lines;
  return disk;
}

/** Puts the step from the current source to `next` into the undo history and clears redo. */
function historyTo(next: string): Pick<DocumentState, "past" | "future"> {
  return fitBudget(pushPast(state.past, changeBetween(state.source, next)), []);
}

/** Folds the step to `next` into the newest undo step (a coalesced run) and clears redo. */
function historyMergedTo(next: string): Pick<DocumentState, "past" | "future"> {
  const past = state.past.slice();
  past[past.length - 1] = composeChanges(past[past.length - 1], changeBetween(state.source, next), state.source);
  return fitBudget(past, []);
}

export const docActions = {
  open(file: OpenedFile, id: string = newDocId()): void {
    const text = beginRepair(file.text);
    const ending = file.lineEnding ?? settingLineEnding();
    lastCoalesceAt = 0;
    state = INITIAL;
    setDocState({
      screen: "doc",
      id,
      name: file.name,
      path: file.path,
      handle: file.handle,
      bom: file.bom,
      disk: diskOf(file.text, { ...file, breaks: file.breaks ?? uniformBreaks(eolOf(file.lineEnding)) }),
      mtime: file.mtime,
      source: text,
      saved: text,
      lineEnding: ending,
      savedLineEnding: ending,
      remoteImages: remoteDefault(),
      repairing: pending !== null,
    });
  },

  create(text: string, name = "Untitled", id: string = newDocId()): void {
    const repaired = beginRepair(toLf(text));
    const ending = settingLineEnding();
    lastCoalesceAt = 0;
    state = INITIAL;
    setDocState({
      screen: "doc",
      id,
      name,
      source: repaired,
      saved: repaired,
      lineEnding: ending,
      savedLineEnding: ending,
      remoteImages: remoteDefault(),
      repairing: pending !== null,
    });
  },

  close(): void {
    dropRepair();
    lastCoalesceAt = 0;
    state = INITIAL;
    setDocState({});
  },

  rename(name: string): void {
    setDocState({ name });
  },

  edit(text: string, coalesce = false): void {
    if (text === state.source) return;
    // An edit of the first stretch while the rest is repaired: the rest is
    // repaired first, and the edit laid over the whole.
    if (pending) {
      const { head, job } = pending;
      settleRepair();
      text = carryEdit(head, text, job);
      if (text === state.source) return;
    }
    const now = Date.now();
    const merge = coalesce && lastCoalesceAt !== 0 && now - lastCoalesceAt < COALESCE_MS && state.past.length > 0;
    lastCoalesceAt = coalesce ? now : 0;
    setDocState({ source: text, ...(merge ? historyMergedTo(text) : historyTo(text)) });
  },

  undo(): boolean {
    settleRepair();
    const past = state.past;
    if (past.length === 0) return false;
    lastCoalesceAt = 0;
    const step = past[past.length - 1];
    const next = fitBudget(past.slice(0, -1), [step, ...state.future]);
    setDocState({ source: revertChange(state.source, step), past: next.past, future: next.future });
    return true;
  },

  redo(): boolean {
    settleRepair();
    const future = state.future;
    if (future.length === 0) return false;
    lastCoalesceAt = 0;
    const step = future[0];
    const next = fitBudget([...state.past, step], future.slice(1));
    setDocState({ source: applyChange(state.source, step), past: next.past, future: next.future });
    return true;
  },

  /** `written`: the text as it went to disk with its breaks (none for a download). */
  saved(ref: FileRef, text: string, mtime: number | null, written: DiskText | null = null): void {
    settleRepair();
    setDocState({
      name: ref.name,
      path: ref.path,
      handle: ref.handle,
      saved: text,
      disk: written,
      savedLineEnding: state.lineEnding,
      mtime,
      external: null,
    });
  },

  moved(ref: FileRef): void {
    setDocState({ name: ref.name, path: ref.path, handle: ref.handle });
  },

  lineEnding(ending: LineEnding): void {
    setDocState({ lineEnding: ending });
  },

  revert(): void {
    settleRepair();
    lastCoalesceAt = 0;
    setDocState({ source: state.saved, lineEnding: state.savedLineEnding, ...historyTo(state.saved) });
  },

  reload(text: string, mtime: number | null, form?: DiskForm): void {
    settleRepair();
    const before = state.source;
    const disk = diskOf(text, { ...form, breaks: form?.breaks ?? uniformBreaks(state.disk?.breaks.usual ?? null) });
    const bom = form?.bom ?? state.bom;
    const repaired = beginRepair(text, before);
    lastCoalesceAt = 0;
    setDocState({
      source: repaired, saved: repaired, disk, bom, mtime, external: null, repairing: pending !== null, ...historyTo(repaired),
    });
  },

  keepMine(mtime: number | null): void {
    setDocState({ mtime, external: null });
  },

  external(text: string, mtime: number, form?: DiskForm): void {
    setDocState({ external: { text, mtime, form } });
  },

  view(view: DocView): void {
    setDocState({ view });
  },

  chapters(open: boolean = !state.chapters): void {
    setDocState({ chapters: open });
  },

  side(side: SidePanel | null): void {
    setDocState({ side });
  },

  section(line: number | null): void {
    if (line === state.section) return;
    setDocState({ section: line });
  },

  inspector(on: boolean): void {
    setDocState({ inspector: on });
  },

  remoteImages(on: boolean): void {
    setDocState({ remoteImages: on });
  },

  focus(line: number, edit = false): void {
    focusNonce += 1;
    setDocState({ focus: { line, edit, nonce: focusNonce } });
  },

  /**
   * Records the outcome of a library write of draft `id`; ignored when another
   * document is shown by now or the document has a file.
   */
  draftStored(id: string, ok: boolean): void {
    if (state.screen !== "doc" || state.id !== id || hasFile(state)) return;
    if (state.draftUnsaved === !ok) return;
    setDocState({ draftUnsaved: !ok });
  },
};

export type DocActions = typeof docActions;
