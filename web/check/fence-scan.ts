// Code fences: which lines are fenced, and which fences wrap a whole
// document or nest where a viewer would close them early.
import {
  parseFenceLine,
  isBlank,
  fenceContainerAt,
  leavesContainer,
  isHeadingLine,
  isTopLevel,
  lineReach,
  closingPrefix,
  type FenceContainerAt,
  type FenceLine,
  type TextLines,
} from "./scan";
import { indexFrom } from "@/render/sorted";
import { RangeMin } from "./range-min";
import type { Recorder } from "./issues";

const markdownWords = new Set(["markdown", "md", "mdx"]);

function firstInfoWord(info: string): string {
  const word = info.split(/\s+/)[0] ?? "";
  return word.toLowerCase();
}

/** Positions of fence lines of one character with runs at least L long, with their depth steps. */
interface DepthIndex {
  /** Line of each counted fence line, in order: a line's position is found by halving. */
  lines: number[];
  /** For prefix index r (0..lines.length), the first r' > r whose prefix sum is lower, or -1. */
  nextLower: Int32Array;
}

export class FenceScan {
  readonly fenced: Uint8Array;
  /** The fence lines, in order, and what each holds. */
  private readonly fenceLines: number[];
  private readonly fenceRecords: FenceLine[] = [];
  /**
   * Per line, 1 + its place among the fence lines, or 0. Typed, not an array
   * of records per line: an array of a long text's length is a large object
   * the engine maps afresh at every check, and first touches of fresh pages
   * can cost more than the check's own work.
   */
  private readonly fenceAt: Int32Array;
  private readonly depthCache = new Map<string, DepthIndex>();
  private lastNonBlankCache: Int32Array | null = null;
  /** Every line's quote depth and indentation, for the least of them over a stretch; made when first asked. */
  private reach: { depth: RangeMin; indent: RangeMin } | null = null;

  constructor(
    private readonly lines: TextLines,
    private readonly record: Recorder,
    candidates: number[],
    /** Number of the first line in the whole text, for the lines the texts name. */
    private readonly base = 0,
  ) {
    this.fenced = new Uint8Array(lines.length);
    this.fenceAt = new Int32Array(lines.length);
    this.fenceLines = [];
    for (const i of candidates) {
      const r = parseFenceLine(lines.at(i));
      if (!r) continue;
      this.fenceLines.push(i);
      this.fenceRecords.push(r);
      this.fenceAt[i] = this.fenceLines.length;
    }
  }

  /** The fence line `i` holds, if it is one. */
  private recordAt(i: number): FenceLine | undefined {
    const k = this.fenceAt[i];
    return k > 0 ? this.fenceRecords[k - 1] : undefined;
  }

  /** Index of the last non-blank line before `index`, or -1. */
  lastNonBlankBefore(index: number): number {
    if (!this.lastNonBlankCache) {
      const cache = new Int32Array(this.lines.length + 1);
      let last = -1;
      for (let i = 0; i <= this.lines.length; i++) {
        cache[i] = last;
        if (i < this.lines.length && !isBlank(this.lines.at(i))) last = i;
      }
      this.lastNonBlankCache = cache;
    }
    return this.lastNonBlankCache[Math.min(index, this.lines.length)];
  }

  private depthIndex(char: string, len: number): DepthIndex {
    const key = char + len;
    const cached = this.depthCache.get(key);
    if (cached) return cached;
    const lines: number[] = [];
    for (const i of this.fenceLines) {
      const r = this.recordAt(i)!;
      if (r.char === char && r.len >= len) lines.push(i);
    }
    // Prefix sums of +1 (info) / -1 (no info); steps of one make the first
    // lower prefix exactly one lower, i.e. the line where the depth hits zero.
    const sums = new Int32Array(lines.length + 1);
    for (let k = 0; k < lines.length; k++) sums[k + 1] = sums[k] + (this.recordAt(lines[k])!.info ? 1 : -1);
    const nextLower = new Int32Array(lines.length + 1).fill(-1);
    const stack: number[] = [];
    for (let r = 0; r <= lines.length; r++) {
      while (stack.length && sums[stack[stack.length - 1]] > sums[r]) nextLower[stack.pop()!] = r;
      stack.push(r);
    }
    const index = { lines, nextLower };
    this.depthCache.set(key, index);
    return index;
  }

  /** The depth-counted close of an opener, before `end`, or -1. */
  private depthClose(opener: number, end: number): number {
    const r = this.recordAt(opener)!;
    const idx = this.depthIndex(r.char, r.len);
    const p = indexFrom(idx.lines, opener);
    const lower = idx.nextLower[p + 1];
    if (lower === -1) return -1;
    const line = idx.lines[lower - 1];
    return line < end ? line : -1;
  }

  /**
   * Whether a line in [from, to) ends the container. Asked once per opener
   * whose depth-counted close lies past its plain close, and such closes can
   * all lie far down the text: a look at each line would make the scan
   * quadratic, the least depth and indentation of the stretch do not.
   */
  private containerEnds(container: FenceContainerAt, from: number, to: number): boolean {
    if (from >= to || isTopLevel(container)) return false;
    if (!this.reach) {
      const depth = new Int32Array(this.lines.length);
      const indent = new Int32Array(this.lines.length);
      for (let i = 0; i < this.lines.length; i++) {
        const r = lineReach(this.lines.at(i));
        depth[i] = r.depth;
        indent[i] = r.indent;
      }
      this.reach = { depth: new RangeMin(depth), indent: new RangeMin(indent) };
    }
    return (
      this.reach.depth.min(from, to) < container.depth || (container.column >= 0 && this.reach.indent.min(from, to) < container.column)
    );
  }

  private markFenced(from: number, to: number): void {
    for (let i = from; i <= to && i < this.lines.length; i++) this.fenced[i] = 1;
  }

  /** Scans lines [first, end) for fences. */
  scan(first: number, end: number, topLevel: boolean): void {
    const lines = this.lines;
    let i = first;
    while (i < end) {
      const opener = this.recordAt(i);
      if (!opener) {
        i++;
        continue;
      }
      // A fence inside a quote or list item ends with its container at the latest.
      const container = fenceContainerAt(lines.at(i), opener);
      const leaves = leavesContainer(container);
      let stop = end;
      let plainClose = -1;
      let innerOpener = false;
      for (let j = i + 1; j < end; j++) {
        if (leaves(lines.at(j))) {
          stop = j;
          break;
        }
        const r = this.recordAt(j);
        if (!r || r.char !== opener.char || r.len < opener.len) continue;
        if (r.info === "") {
          plainClose = j;
          break;
        }
        innerOpener = true;
      }
      let close = plainClose;
      if (innerOpener && plainClose !== -1) {
        close = this.depthClose(i, end);
        if (close !== -1 && this.containerEnds(container, plainClose + 1, close + 1)) close = -1;
      }
      const word = firstInfoWord(opener.info);

      if (topLevel && close !== -1 && this.isWrapper(i, close, word)) {
        this.record(
          "fence-wrapper",
          "error",
          i,
          1,
          "The whole document is inside a code fence",
          "The assistant wrapped its answer in one code block, so nothing is formatted. Removing the first and last fence lines brings the document back.",
          {
            label: "Remove the wrapping fence",
            edits: [
              { start: close, end: close + 1, lines: [] },
              { start: i, end: i + 1, lines: [] },
            ],
          },
        );
        this.scan(i + 1, close, false);
        return;
      }

      // A human document with a fence left open and more fences after it
      // reads, on a common viewer, with that fence closed at its plain close.
      // The nested reading is taken for a Markdown block (an answer showing
      // Markdown with code in it) or when the viewer's reading would leave a
      // fence open further down, which the nested reading closes.
      if (innerOpener && close !== -1 && (markdownWords.has(word) || this.viewerDangles(plainClose + 1, end))) {
        let longest = 3;
        for (let j = i + 1; j < close; j++) {
          const r = this.recordAt(j);
          if (r && r.char === opener.char) longest = Math.max(longest, r.len);
        }
        const size = longest + 1;
        const kind = opener.char === "`" ? "backticks" : "tildes";
        const relength = (line: number): string => {
          const r = this.recordAt(line)!;
          const text = lines.at(line);
          return text.slice(0, r.prefix.length) + r.char.repeat(size) + text.slice(r.prefix.length + r.len);
        };
        this.record(
          "fence-nested",
          "error",
          i,
          1,
          "A code block inside a code block ends it early",
          `The block that opens on line ${this.base + i + 1} contains another fenced block with the same ${kind}, so it closes at the inner block and the rest spills out as text. Lengthening the outer fence to ${size} keeps the inner block inside it.`,
          {
            label: `Use ${size} ${kind} on the outer fence`,
            edits: [
              { start: close, end: close + 1, lines: [relength(close)] },
              { start: i, end: i + 1, lines: [relength(i)] },
            ],
          },
        );
        this.markFenced(i, close);
        i = close + 1;
        continue;
      }

      if (plainClose === -1) {
        let insertAt = this.lastNonBlankBefore(stop) + 1;
        if (!markdownWords.has(word)) {
          for (let j = i + 2; j < stop; j++) {
            if (isHeadingLine(lines.at(j)) && isBlank(lines.at(j - 1))) {
              insertAt = this.lastNonBlankBefore(j) + 1;
              break;
            }
          }
        }
        this.record(
          "fence-unclosed",
          "error",
          i,
          1,
          "A code block is never closed",
          `The fence that opens on line ${this.base + i + 1} has no closing fence, so everything after it is treated as code.`,
          {
            label: `Close the code block after line ${this.base + insertAt}`,
            edits: [{ start: insertAt, end: insertAt, lines: [closingPrefix(lines.at(i), opener) + opener.char.repeat(opener.len)] }],
          },
        );
        if (stop < end) {
          // Only the container is code; the scan goes on after it.
          this.markFenced(i, stop - 1);
          i = stop;
          continue;
        }
        this.markFenced(i, lines.length - 1);
        return;
      }

      this.markFenced(i, plainClose);
      i = plainClose + 1;
    }
  }

  private readonly dangles = new Map<string, boolean>();

  /**
   * Whether a viewer reading lines [from, end) outside any block is left
   * inside an unclosed fence at `end`: each fence line opens a block that the
   * next fence line of its character, at least as long and without info,
   * closes. Results are remembered by the fence line a reading starts at.
   */
  private viewerDangles(from: number, end: number): boolean {
    const fences = this.fenceLines;
    const lo = indexFrom(fences, from);
    const visited: string[] = [];
    let k = lo;
    let result = false;
    for (;;) {
      if (k >= fences.length || fences[k] >= end) break;
      const key = `${end}:${k}`;
      const known = this.dangles.get(key);
      if (known !== undefined) {
        result = known;
        break;
      }
      visited.push(key);
      const open = this.recordAt(fences[k])!;
      let m = k + 1;
      for (; m < fences.length && fences[m] < end; m++) {
        const r = this.recordAt(fences[m])!;
        if (r.char === open.char && r.len >= open.len && r.info === "") break;
      }
      if (m >= fences.length || fences[m] >= end) {
        result = true;
        break;
      }
      k = m + 1;
    }
    for (const key of visited) this.dangles.set(key, result);
    return result;
  }

  private isWrapper(opener: number, close: number, word: string): boolean {
    if (this.lastNonBlankBefore(opener) !== -1) return false;
    if (this.lastNonBlankBefore(this.lines.length) !== close) return false;
    if (markdownWords.has(word)) return true;
    if (word !== "") return false;
    for (let j = opener + 1; j < close; j++) if (isHeadingLine(this.lines.at(j))) return true;
    return false;
  }
}

