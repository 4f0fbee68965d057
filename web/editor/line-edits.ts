// Line arithmetic of the canvas: what a commit, a task-box click, a join or
// a restart does to the source. Pure functions over texts and block ranges.
import { replaceLines } from "@/render/blocks";
import { lineAt, lineCount, spliceLines } from "@/render/lines";
import { taskLinePattern } from "./patterns";
import type { EditInsert, EditSession } from "./protocol";

/** The part of a block the canvas needs: its kind and source lines. */
export interface LineBlock {
  kind: string;
  start: number;
  end: number;
}

const isBlank = (line: string | undefined): boolean => line !== undefined && !/\S/.test(line);
const isFilled = (line: string | undefined): boolean => line !== undefined && /\S/.test(line);

export function trimTrailingBreaks(text: string): string {
  return text.replace(/\n+$/, "");
}

/** The parts of an `EditSession` a commit reads. */
export type CommitEdit = Pick<EditSession, "start" | "end" | "origin" | "initial" | "keep">;

export interface CommitResult {
  source: string;
  /** New line count minus old line count. */
  delta: number;
}

/**
 * What leaving an editor writes: exactly the edit's lines replaced by its
 * text, or null when nothing is to be written (unchanged, blank insertion,
 * untouched insertion without `keep`).
 */
export function planCommit(source: string, edit: CommitEdit, pending: string): CommitResult | null {
  let text = trimTrailingBreaks(pending);
  if (text === edit.origin) return null;
  let { start, end } = edit;
  if (start === end) {
    if (!/\S/.test(text)) return null;
    if (text === trimTrailingBreaks(edit.initial) && !edit.keep) return null;
    // Keep the new block apart from its neighbours by one blank line each.
    if (start > 0 && isFilled(lineAt(source, start - 1))) text = "\n" + text;
    if (isFilled(lineAt(source, start))) text = text + "\n";
  }
  if (text === "" && isBlank(lineAt(source, end))) end += 1;
  const next = spliceLines(source, start, end, text);
  return { source: next.text, delta: next.delta };
}

/** Line of the pending text's block after a restart at `offset` lines into the editor. */
export function restartLine(source: string, edit: Pick<EditSession, "start" | "end">, offset: number): number {
  const brk = edit.start === edit.end && edit.start > 0 && isFilled(lineAt(source, edit.start - 1)) ? 1 : 0;
  return edit.start + offset + brk;
}

/**
 * Insertions never go above front matter: text put before it would turn the
 * front matter into an ordinary rule and paragraph. They land right after it.
 */
export function insertionLine(blocks: readonly LineBlock[], line: number): number {
  const front = blocks.find((b) => b.kind === "frontmatter" && b.start === 0);
  return front && line < front.end ? front.end : line;
}

/** Line where an insertion at the very end of the document goes. */
export function endInsertionLine(source: string): number {
  const lines = source.split("\n");
  return lines[lines.length - 1] === "" ? lines.length - 1 : lines.length;
}

/** An empty paragraph inserted between lines. */
export const emptyInsert: EditInsert = { text: "", keep: false };

// Fences inside a block: indented, quoted or right after a list marker.
const fenceOpen = /^[\s>]*(?:(?:[-*+]|\d+[.)])\s+)?(`{3,}|~{3,})/;
const fenceClose = /^[\s>]*(`{3,}|~{3,})\s*$/;

/** Indices (into `lines`) of the lines in [start, end) that are real task items. */
export function taskLines(lines: readonly string[], start: number, end: number): number[] {
  const found: number[] = [];
  let fence: string | null = null;
  for (let i = start; i < end && i < lines.length; i++) {
    const line = lines[i];
    if (fence) {
      const close = fenceClose.exec(line);
      if (close && close[1][0] === fence[0] && close[1].length >= fence.length) fence = null;
      continue;
    }
    const open = fenceOpen.exec(line);
    if (open) {
      fence = open[1];
      continue;
    }
    // A task box only when text follows "]" after a space, as the renderer
    // draws it: "- [x](url)" is a link, "- [ ]" alone is an empty item.
    const match = taskLinePattern.exec(line);
    if (match && /^ +\S/.test(line.slice(match[0].length))) found.push(i);
  }
  return found;
}

/**
 * Toggles the n-th task box of the block [start, end); null when the block
 * has no such task line.
 */
export function toggleTask(source: string, start: number, end: number, n: number): string | null {
  const lines = source.split("\n");
  const index = taskLines(lines, start, end)[n];
  if (index === undefined) return null;
  lines[index] = lines[index].replace(taskLinePattern, (_all, head: string, box: string, close: string) =>
    head + (box === " " ? "x" : " ") + close,
  );
  return lines.join("\n");
}

/** Blocks the keyboard can move between (footnotes and definitions are not shown as blocks). */
export function isCandidate(block: LineBlock): boolean {
  return block.kind !== "footnotes" && block.kind !== "definitions";
}

/** The block an arrow key leaves to: the previous one above, the next one below. */
export function leaveTarget<B extends LineBlock>(
  blocks: readonly B[],
  edit: Pick<EditSession, "start" | "end">,
  direction: -1 | 1,
): B | null {
  if (direction < 0) {
    let found: B | null = null;
    for (const b of blocks) if (isCandidate(b) && b.end <= edit.start) found = b;
    return found;
  }
  return blocks.find((b) => isCandidate(b) && b.start >= edit.end) ?? null;
}

/** The block a focus request for `line` lands on. */
export function focusTarget<B extends LineBlock>(blocks: readonly B[], line: number): B | null {
  if (blocks.length === 0) return null;
  return (
    blocks.find((b) => b.start <= line && line < b.end) ??
    blocks.find((b) => b.start >= line) ??
    blocks[blocks.length - 1]
  );
}

/** The place of character `offset` of line `line` in the text of the lines from `from` on. */
export function offsetFromLine(lines: readonly string[], from: number, line: number, offset: number): number {
  let at = offset;
  for (let i = from; i < line; i++) at += lines[i].length + 1;
  return at;
}

/** Line of a pressed block after the open edit was committed with line delta `delta`. */
export function shiftedLine(blockStart: number, editEnd: number, delta: number): number {
  return blockStart >= editEnd ? blockStart + delta : blockStart;
}

export type JoinPlan =
  | { type: "decline" }
  | { type: "leave-up" }
  | {
      type: "join";
      source: string;
      /** The joined block's lines and kind, or null when nothing is left to edit. */
      open: { start: number; end: number; kind: string; caret: number } | null;
    };

/**
 * Backspace at the start of a prose editor: merge its text into the previous
 * block (a rule is simply replaced), or leave upwards from an empty editor
 * when the previous block has an editor of its own.
 */
export function planJoin<B extends LineBlock>(
  source: string,
  blocks: readonly B[],
  edit: Pick<EditSession, "start" | "end">,
  pending: string,
  isProse: (block: B, text: string) => boolean,
): JoinPlan {
  const previous = leaveTarget(blocks, edit, -1);
  if (!previous) return { type: "decline" };
  const lines = source.split("\n");
  const previousText = lines.slice(previous.start, previous.end).join("\n");
  const text = trimTrailingBreaks(pending);
  if (!isProse(previous, previousText)) return text === "" ? { type: "leave-up" } : { type: "decline" };
  const head = previous.kind === "rule" ? "" : previousText;
  const joined = head + text;
  const end = edit.start === edit.end ? previous.end : edit.end;
  const next = replaceLines(source, previous.start, end, joined);
  return {
    type: "join",
    source: next,
    open:
      joined === ""
        ? null
        : {
            start: previous.start,
            end: previous.start + lineCount(joined),
            kind: previous.kind === "rule" ? "paragraph" : previous.kind,
            caret: head.length,
          },
  };
}

export interface PlacedBlock<B> {
  block: B;
  top: number;
  bottom: number;
}

export type EmptySpaceAction<B> =
  | { type: "open"; block: B; caret: "point" | "start" }
  | { type: "insert"; line: number }
  | { type: "insert-end" }
  | null;

/**
 * A click on the canvas outside every block, at vertical position y: open the
 * prose block it lies on, or insert an empty paragraph in the gap.
 */
export function emptySpaceAction<B extends LineBlock>(
  placed: readonly PlacedBlock<B>[],
  y: number,
  isProse: (block: B) => boolean,
): EmptySpaceAction<B> {
  const at = placed.find((p) => p.top <= y && y <= p.bottom);
  if (at) return isProse(at.block) ? { type: "open", block: at.block, caret: "point" } : null;
  let above: PlacedBlock<B> | null = null;
  for (const p of placed) if (p.bottom < y) above = p;
  const below = placed.find((p) => p.top > y) ?? null;
  if (!below) return { type: "insert-end" };
  if (above || !isProse(below.block)) return { type: "insert", line: above ? above.block.end : 0 };
  return { type: "open", block: below.block, caret: "start" };
}
