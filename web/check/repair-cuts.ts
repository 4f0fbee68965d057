/**
 * Where a draft may be cut so that each piece, checked on its own, finds what
 * the check of the whole text finds there. A cut comes after a blank line and
 * before a line at the margin, where neither the check's fence scan nor the
 * engine's block parse carries anything across: no fence open or read as
 * nested, no HTML block that runs past blank lines, and in the first piece no
 * fence that could read as wrapping the piece, nor front matter. Every doubt
 * answers "no cut": the pieces then only grow.
 */
import { fenceContainer, indentWidth, isSpace, parseFenceLine, type FenceLine } from "./scan";

/** A blank line to the engine: spaces and tabs only. */
const ENGINE_BLANK = /^[ \t]*$/;
/** HTML blocks that end only at their closing marker, however many blank lines come first. */
const HTML_TO_MARKER = /<(?:pre|script|style|textarea)(?![\w-])|<[!?]/i;
/** Any other HTML block start, inside containers too: it ends at a blank line. */
const HTML_TO_BLANK = /^[\s>*+\-\d.)]*<[A-Za-z/!?]/;
/** A closing fence as the engine reads it at the top level. */
const PLAIN_CLOSER = /^( *)(`{3,}|~{3,}) *$/;

function fenceOf(line: string): FenceLine | null {
  return line.includes("```") || line.includes("~~~") ? parseFenceLine(line) : null;
}

/** Whether a piece may start with this line. */
export function startsPiece(line: string): boolean {
  return line !== "" && !isSpace(line[0]) && !line.startsWith("---") && fenceOf(line) === null;
}

/** The state of a piece's lines read from its start, fed one line at a time. */
export class CutScan {
  /** Set once nothing after the lines fed so far may be cut off. */
  stuck = false;
  /** The check's fence scan: the open fence and the line that ends its container. */
  private open: FenceLine | null = null;
  private leaves: (line: string) => boolean = () => false;
  /** The engine's fence opened at the margin (up to three spaces in). */
  private top: { char: string; len: number; indent: number } | null = null;
  private htmlToBlank = false;
  private lastBlank = false;
  /** Whether the last line fed closed the check's open fence. */
  private closedHere = false;
  private fed = 0;
  /** First piece: "lead" before its first non-blank line, "fence" while that line's fence is open, "closed" after it, "clear" once a non-blank line follows. */
  private wrap: "lead" | "fence" | "closed" | "clear";

  constructor(first: boolean) {
    this.wrap = first ? "lead" : "clear";
  }

  feed(line: string): void {
    const blank = ENGINE_BLANK.test(line);
    this.lastBlank = blank;
    if (this.stuck) return;
    // Front matter (a fix may leave "---" on the first line) may run to the end.
    if (this.wrap === "lead" && this.fed++ === 0 && line.startsWith("---")) {
      this.stuck = true;
      return;
    }
    this.scanFences(line);
    this.scanEngine(line, blank);
    if (this.wrap === "lead" && !blank) this.wrap = this.open ? "fence" : "clear";
    else if (this.wrap === "fence" && !this.open) this.wrap = this.closedHere ? "closed" : "clear";
    else if (this.wrap === "closed" && !blank) this.wrap = "clear";
  }

  /** The check's own fence scan (FenceScan.scan), up to a fence read as nested. */
  private scanFences(line: string): void {
    this.closedHere = false;
    if (this.open) {
      if (!this.leaves(line)) {
        const f = fenceOf(line);
        if (f && f.char === this.open.char && f.len >= this.open.len) {
          if (f.info === "") {
            this.open = null;
            this.closedHere = true;
          } else this.stuck = true;
        }
        return;
      }
      // The container ended the fence; this line is read afresh.
      this.open = null;
    }
    const f = fenceOf(line);
    if (f) {
      this.open = f;
      this.leaves = fenceContainer(line, f);
    }
  }

  /** The engine's reading: fences at the margin and HTML blocks. */
  private scanEngine(line: string, blank: boolean): void {
    if (blank) {
      this.htmlToBlank = false;
      return;
    }
    const top = this.top;
    if (top) {
      if (indentWidth(line) < top.indent) {
        this.stuck = true;
        return;
      }
      const f = fenceOf(line);
      if (f && f.char === top.char && f.len >= top.len && f.info === "") {
        const m = PLAIN_CLOSER.exec(line);
        if (m && m[1].length === top.indent) this.top = null;
        else this.stuck = true;
      }
      return;
    }
    if (HTML_TO_MARKER.test(line)) {
      this.stuck = true;
      return;
    }
    const f = fenceOf(line);
    if (f && /^ {0,3}$/.test(f.prefix)) {
      if (this.htmlToBlank) this.stuck = true;
      else this.top = { char: f.char, len: f.len, indent: f.prefix.length };
      return;
    }
    if (HTML_TO_BLANK.test(line)) this.htmlToBlank = true;
  }

  /** Whether the lines fed so far may end a piece (the next piece must also start well: `startsPiece`). */
  get closed(): boolean {
    return !this.stuck && this.lastBlank && !this.open && !this.top && (this.wrap === "clear" || this.wrap === "lead");
  }
}

/** Whether a piece of these lines may be followed by another. */
export function endsPiece(text: string, first: boolean): boolean {
  const scan = new CutScan(first);
  let at = 0;
  for (;;) {
    const nl = text.indexOf("\n", at);
    scan.feed(nl === -1 ? text.slice(at) : text.slice(at, nl));
    if (scan.stuck || nl === -1) break;
    at = nl + 1;
  }
  return scan.closed;
}

/**
 * The start of the piece after the one starting at `from` in text[0, end):
 * the first cut at least `min` characters on, or `end` when there is none.
 * The piece itself is text[from, cut - 1), the line break being the seam.
 */
export function nextCut(text: string, from: number, min: number, first: boolean, end = text.length): number {
  const scan = new CutScan(first);
  let at = from;
  while (at < end) {
    let nl = text.indexOf("\n", at);
    if (nl === -1 || nl >= end) return end;
    scan.feed(text.slice(at, nl));
    if (scan.stuck) return end;
    const next = nl + 1;
    if (next - from >= min && scan.closed) {
      nl = text.indexOf("\n", next);
      if (startsPiece(text.slice(next, nl === -1 || nl > end ? end : nl))) return next;
    }
    at = next;
  }
  return end;
}
