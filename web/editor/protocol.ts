import type { CaretTarget } from "./caret";
import type { LeaveDirection } from "./edge-keymap";

export type { CaretTarget } from "./caret";
export type { LeaveDirection } from "./edge-keymap";

/** Which editor a block opens in ("note": one footnote inside the rendered list). */
export type EditorKind = "table" | "code" | "details" | "figure" | "image" | "embed" | "prose" | "note";

/** The canvas's one open editor. */
export interface EditSession {
  /** First source line (0-based). */
  start: number;
  /** Line after the last one; equal to `start` for an insertion between lines. */
  end: number;
  /** Block kind of the edited block (or of the inserted text's first block). */
  kind: string;
  editor: EditorKind;
  /** Index in the rendered footnote list when one definition is edited, else -1. */
  note: number;
  caret: CaretTarget;
  /** Text the editor starts with. */
  initial: string;
  /** The source lines [start, end) when the editor opened. */
  origin: string;
  /** Insertions only: write the inserted text even when left unchanged. */
  keep: boolean;
  /** Grows with every session; the editor is mounted anew for each value. */
  session: number;
}

/** What every block editor receives. */
export interface BlockEditorProps {
  initial: string;
  caret: CaretTarget;
  /** The edit's start line, written by the editor as its data-line. */
  line: number;
  /** Reports the whole block text after every change. */
  onChange: (text: string) => void;
  /** Commit and close. */
  onDone: () => void;
  /** Leave towards the previous (-1) or next (1) block. */
  onLeave: (direction: LeaveDirection) => void;
  /** Commit and open an empty paragraph below. */
  onAfter: () => void;
}

/** Footnote label → the number shown for it. */
export type NoteNumbering = (label: string) => string;

/** Extra requests the prose editor may make of the canvas. */
export interface ProseEditorProps extends BlockEditorProps {
  /** No block lies before the edit. */
  first: boolean;
  /** The block right before the edit is a heading. */
  afterHeading: boolean;
  note: NoteNumbering;
  /** Part of the text became a block with its own editor, at this line offset. */
  onRestart: (lineOffset: number) => void;
  /** Backspace at offset 0; answers whether the canvas took it. */
  onJoin: () => boolean;
}

/** The optional insert part of an edit: text inserted between lines. */
export interface EditInsert {
  text: string;
  keep: boolean;
}
