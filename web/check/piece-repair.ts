/**
 * `repairDocument` a piece at a time, to the same text. A long draft is cut
 * where the check looks across no cut (see repair-cuts), and every pass of the
 * repair is played over the pieces: each piece is checked alone, the pieces'
 * findings are put in the order the check of the whole gives them (the
 * findings the whole check sums into one fix, such as citation markers, are
 * summed again), the fixes are taken as the whole repair takes them, and each
 * piece gets its edits. A piece is checked again only when its text changed,
 * and pieces whose seam no longer holds after a pass are joined.
 */
import { rememberLines } from "@/render/lines";
import { RECORD_ORDER, SEVERITY_RANK, SUMMED } from "./incremental-check";
import { MAX_PASSES, takeFixes } from "./repair";
import { CutScan, endsPiece, nextCut, startsPiece } from "./repair-cuts";
import { engineFootnotes } from "./engine-footnotes";
import {
  applyLineEdits,
  checkDocument,
  asksEngine,
  mergeFootnotes,
  mightHoldLiteralBlocks,
  pieceFootnotes,
  type CheckResult,
  type FootnoteContext,
  type IssueFix,
  type MergedFootnotes,
  type LineEdit,
  type PieceFootnotes,
} from "./rules";

export interface RepairSizes {
  /** Texts shorter than this are repaired at once. */
  over: number;
  /** Characters at least in the stretch repaired at once. */
  head: number;
  /** Characters at least in each piece. */
  piece: number;
}

// The first stretch is parsed whole before it is shown: some hundreds of
// blocks, many screens, and no more than a long text's first screen costs.
export const REPAIR_SIZES: RepairSizes = { over: 256 * 1024, head: 16 * 1024, piece: 16 * 1024 };

interface Piece {
  text: string;
  lines: number;
  /** The piece's check, read with `literal`, or null while due. */
  result: CheckResult | null;
  literal: boolean;
  /** Whether the piece holds a raw HTML block start: then the engine reads every piece. */
  html: boolean;
  /** Whether a piece may follow it, and whether it may follow another. */
  ends: boolean;
  starts: boolean;
  edits: LineEdit[];
  /** Whether the piece holds "[^": then it is checked with the whole text's footnote facts. */
  notes: boolean;
  /** Its own footnotes, lines from its start, and the labels the engine defines in it, once asked. */
  facts: PieceFootnotes | null;
  engineDefined: Set<string> | null;
}

function lineCount(text: string): number {
  let n = 1;
  for (let at = text.indexOf("\n"); at !== -1; at = text.indexOf("\n", at + 1)) n++;
  return n;
}

function firstLine(text: string): string {
  const nl = text.indexOf("\n");
  return nl === -1 ? text : text.slice(0, nl);
}

/** Whether a line of `text` starts a raw HTML block (see `mightHoldLiteralBlocks`). */
function htmlIn(text: string): boolean {
  for (let at = text.indexOf("<"); at !== -1; ) {
    let end = text.indexOf("\n", at);
    if (end === -1) end = text.length;
    if (mightHoldLiteralBlocks([text.slice(text.lastIndexOf("\n", at) + 1, end)])) return true;
    at = text.indexOf("<", end);
  }
  return false;
}

/** Feeds a piece's lines to a scan, up to where it is stuck. */
function feedLines(scan: CutScan, text: string): void {
  for (let at = 0; !scan.stuck; ) {
    const nl = text.indexOf("\n", at);
    scan.feed(nl === -1 ? text.slice(at) : text.slice(at, nl));
    if (nl === -1) break;
    at = nl + 1;
  }
}

/** Pieces in a row as one, which `ends` as given: the lines and raw HTML of each are its own. */
function joinPieces(run: readonly Piece[], ends: boolean): Piece {
  let lines = 0;
  for (const p of run) lines += p.lines;
  return {
    text: run.map((p) => p.text).join("\n"),
    lines,
    result: null,
    literal: false,
    html: run.some((p) => p.html),
    ends,
    starts: run[0].starts,
    edits: [],
    notes: run.some((p) => p.notes),
    facts: null,
    engineDefined: null,
  };
}

/** A fix's edit moved to the whole text's lines, with the piece it belongs to. */
type OwnedEdit = LineEdit & { piece: number };

interface GatheredEntry {
  severity: number;
  line: number;
  order: number;
  piece: number;
  index: number;
  edits: OwnedEdit[];
}

interface Gathered {
  entries: GatheredEntry[];
  /** The entry of each rule whose findings the whole check sums into one. */
  summed: Map<string, GatheredEntry>;
  /** The next piece to gather, and the whole text's line it starts at. */
  piece: number;
  offset: number;
}

interface Settling {
  settled: Piece[];
  /** The first piece of the run being read, the piece after its last, how it ends, and its scan once it holds two pieces. */
  k: number;
  run: { m: number; ends: boolean; scan: CutScan | null } | null;
  /** A joined run being cut again: where the next piece starts, and the pieces so far. */
  recut: { joined: Piece; at: number; first: boolean; out: Piece[] } | null;
}

/** The pass's footnote facts, gathered a piece at a time before a piece holding "[^" is checked. */
interface NoteFacts {
  /** Reading each piece's own facts, then asking which would make the whole check ask the engine, then the engine. */
  phase: "collect" | "doubt" | "engine";
  /** The next piece to read, each piece's first line in the whole text, and the line after the last read. */
  k: number;
  starts: number[];
  offset: number;
  merged: MergedFootnotes;
  /** The labels the engine defines, gathered when the whole check would ask it. */
  engineDefined: Set<string> | null;
}

/** Pieces' worth of text read per step while pieces are joined. */
const SETTLE_PIECES = 16;

/** Edits gathered per step, about. */
const GATHER_PER_STEP = 4000;

/** The repair of one text, a piece or a pass step at a time. */
export class RepairJob {
  private pieces: Piece[] = [];
  /** Where the text not yet cut into pieces starts. */
  private at = 0;
  private pass = 0;
  private stage: "cut" | "check" | "gather" | "apply" | "settle" | "lines" = "cut";
  /** Pieces settled so far after a pass, and the run of pieces being joined (see `settleStep`). */
  private settling: Settling | null = null;
  /** The pass's findings over the pieces gathered so far (see `gatherStep`). */
  private gathered: Gathered = { entries: [], summed: new Map(), piece: 0, offset: 0 };
  /** The next piece to check in a pass. */
  private due = 0;
  /** The repaired text, its lines split a stretch at a time once the repair is done, and where the next stretch starts. */
  private joined: string | null = null;
  private lines: string[] = [];
  private splitAt = 0;
  private applied = 0;
  private literal = false;
  private literalKnown = false;
  /** Whether a fix changed a piece; until then the pieces joined are the text itself. */
  private edited = false;
  /** Pieces that make up the first stretch, or -1 once a seam inside it or after it gave way. */
  private headPieces = 0;
  private output: string | null = null;
  /** The pass's footnote facts while gathered; `context` once they are, null when no piece holds "[^". */
  private noteFacts: NoteFacts | null = null;
  private context: Omit<FootnoteContext, "offset"> | null | undefined = undefined;
  private noteStarts: number[] = [];

  constructor(
    private readonly text: string,
    private readonly sizes: RepairSizes,
    /** The first stretch's end (a cut), cut as a text of its own. */
    private readonly headEnd = 0,
    /** Checks already made, by reading and text. */
    private readonly cache: Map<string, CheckResult> = new Map(),
    /** Whether this job's checks go into `cache` for a later job. */
    private readonly keep = false,
    /** Footnotes of text that follows this one, when it is the first stretch of a longer text. */
    private readonly after: PieceFootnotes | null = null,
  ) {}

  get done(): boolean {
    return this.output !== null;
  }

  /** The repaired text, once done. */
  get result(): string | null {
    return this.output;
  }

  /** The repaired text after the first stretch (null when a seam there gave way or no piece is left), once done. */
  get rest(): string | null {
    if (this.output === null || this.headPieces < 0 || this.pieces.length <= this.headPieces) return null;
    return this.pieces
      .slice(this.headPieces)
      .map((p) => p.text)
      .join("\n");
  }

  /** The text after the first stretch, as it came. */
  get restAsGiven(): string {
    return this.text.slice(this.headEnd);
  }

  /** Works on for about `ms` milliseconds; true once done. */
  run(ms: number): boolean {
    const until = performance.now() + ms;
    while (this.output === null) {
      this.step();
      if (performance.now() >= until) break;
    }
    return this.output !== null;
  }

  private step(): void {
    if (this.stage === "cut") this.cutStep();
    else if (this.stage === "check") this.checkStep();
    else if (this.stage === "gather") this.gatherStep();
    else if (this.stage === "apply") this.applyStep();
    else if (this.stage === "settle") this.settleStep();
    else this.linesStep();
  }

  private cutStep(): void {
    const { text, sizes } = this;
    if (!this.literalKnown) {
      // Whether the engine reads raw HTML anywhere decides how every piece is read.
      this.literal = htmlIn(text);
      this.literalKnown = true;
      return;
    }
    const inHead = this.at < this.headEnd;
    const end = inHead ? this.headEnd - 1 : text.length;
    const cut = nextCut(text, this.at, sizes.piece, this.at === 0, end);
    const piece = this.makePiece(text.slice(this.at, cut === end ? end : cut - 1), this.pieces.length === 0);
    // One holding footnotes waits for the whole text's facts.
    if (!piece.notes) this.check(piece);
    this.pieces.push(piece);
    if (inHead) this.headPieces++;
    this.at = cut === end ? end + 1 : cut;
    if (this.at > text.length) this.stage = "check";
  }

  private makePiece(text: string, first: boolean): Piece {
    return {
      text,
      lines: lineCount(text),
      result: null,
      literal: false,
      html: htmlIn(text),
      ends: endsPiece(text, first),
      starts: startsPiece(firstLine(text)),
      edits: [],
      notes: text.includes("[^"),
      facts: null,
      engineDefined: null,
    };
  }

  private check(piece: Piece, k = -1): void {
    if (piece.notes) {
      // Read with the whole text's facts, which change from pass to pass: not kept.
      piece.result = checkDocument(piece.text, { literalBlocks: this.literal, footnotes: { ...this.context!, offset: this.noteStarts[k] } });
      piece.literal = this.literal;
      return;
    }
    const key = (this.literal ? "1" : "0") + piece.text;
    let result = this.cache.get(key);
    if (!result) {
      result = checkDocument(piece.text, { literalBlocks: this.literal });
      if (this.keep) this.cache.set(key, result);
    }
    piece.result = result;
    piece.literal = this.literal;
  }

  private checkStep(): void {
    // Pieces are checked in order; one checked is not due again in this pass.
    if (this.pass < MAX_PASSES) {
      if (this.context === undefined) {
        this.noteStep();
        return;
      }
      while (this.due < this.pieces.length && this.pieces[this.due].result !== null && this.pieces[this.due].literal === this.literal) this.due++;
      if (this.due < this.pieces.length) {
        const k = this.due++;
        this.check(this.pieces[k], k);
        return;
      }
    }
    if (this.pass === MAX_PASSES || this.pieces.every((p) => p.result!.issues.length === 0)) {
      this.stage = "lines";
      return;
    }
    this.gathered = { entries: [], summed: new Map(), piece: 0, offset: 0 };
    this.stage = "gather";
  }

  /**
   * Gathers the pass's footnote facts over the pieces, a piece read per step:
   * the labels defined and the first definition of each, and, when the whole
   * check would ask the engine, the labels it defines. Every piece holding
   * "[^" is then due, read with them.
   */
  private noteStep(): void {
    const n = (this.noteFacts ??= {
      phase: "collect",
      k: 0,
      starts: [] as number[],
      offset: 0,
      merged: { definitions: new Map(), candidates: new Map() },
      engineDefined: null,
    });
    const pieces = this.pieces;
    if (n.phase === "collect") {
      while (n.k < pieces.length) {
        const piece = pieces[n.k++];
        n.starts.push(n.offset);
        n.offset += piece.lines;
        if (piece.notes) {
          mergeFootnotes(n.merged, (piece.facts ??= pieceFootnotes(piece.text, 0)), n.starts[n.k - 1]);
          return;
        }
      }
      if (this.after) mergeFootnotes(n.merged, this.after, n.offset);
      else if (!pieces.some((p) => p.notes)) {
        this.context = null;
        this.noteFacts = null;
        return;
      }
      // The engine shows raw HTML and front matter as written: then the whole check asks it.
      const literal = this.literal || (pieces.length > 0 && firstLine(pieces[0].text).trimEnd() === "---");
      n.phase = literal ? "engine" : "doubt";
      n.k = 0;
      return;
    }
    if (n.phase === "doubt") {
      while (n.k < pieces.length) {
        const piece = pieces[n.k++];
        if (!piece.notes) continue;
        if (asksEngine(piece.facts!, n.merged)) {
          n.phase = "engine";
          n.k = 0;
        }
        return;
      }
      this.finishNotes(n);
      return;
    }
    n.engineDefined ??= new Set<string>();
    while (n.k < pieces.length) {
      const piece = pieces[n.k++];
      // The engine can define only a label written "[^label]:".
      if (!piece.notes || !piece.text.includes("]:")) continue;
      piece.engineDefined ??= engineFootnotes(piece.text, piece.lines).defined;
      for (const label of piece.engineDefined) n.engineDefined.add(label);
      return;
    }
    if (this.after) for (const label of this.after.definitions.keys()) n.engineDefined.add(label);
    this.finishNotes(n);
  }

  /** Every piece holding "[^" is due, read with the facts gathered. */
  private finishNotes(n: NoteFacts): void {
    this.context = { ...n.merged, engineDefined: n.engineDefined };
    this.noteStarts = n.starts;
    this.noteFacts = null;
    for (const p of this.pieces) if (p.notes) p.result = null;
  }

  /**
   * Gathers the findings of the next pieces, moved to the whole text's lines,
   * a few thousand at a time: a long draft's findings over all its pieces are
   * too many for one step. After the last piece the fixes are handed out.
   */
  private gatherStep(): void {
    const g = this.gathered;
    let taken = 0;
    while (g.piece < this.pieces.length && taken < GATHER_PER_STEP) {
      const k = g.piece++;
      const piece = this.pieces[k];
      for (const issue of piece.result!.issues) {
        const edits: OwnedEdit[] = issue.fix.edits.map((e) => ({ start: e.start + g.offset, end: e.end + g.offset, lines: e.lines, piece: k }));
        taken += edits.length + 1;
        const index = Number(issue.id.slice(issue.id.lastIndexOf(":") + 1));
        const entry = { severity: SEVERITY_RANK[issue.severity], line: issue.line + g.offset, order: RECORD_ORDER[issue.rule], piece: k, index, edits };
        const whole = SUMMED.has(issue.rule) ? g.summed.get(issue.rule) : undefined;
        if (whole) for (const e of edits) whole.edits.push(e);
        else {
          if (SUMMED.has(issue.rule)) g.summed.set(issue.rule, entry);
          g.entries.push(entry);
        }
      }
      g.offset += piece.lines;
    }
    if (g.piece < this.pieces.length) return;
    this.handOutFixes();
    this.gathered = { entries: [], summed: new Map(), piece: 0, offset: 0 };
    this.stage = "apply";
    this.applied = 0;
  }

  /** The pass's fixes over all pieces, in the order of the whole check, handed to their pieces. */
  private handOutFixes(): void {
    const { entries, offset: lines } = this.gathered;
    entries.sort((a, b) => a.severity - b.severity || a.line - b.line || a.order - b.order || a.piece - b.piece || a.index - b.index);
    const fixes: IssueFix[] = entries.map((e) => ({ label: "", edits: e.edits }));
    for (const piece of this.pieces) piece.edits = [];
    const starts: number[] = [];
    let offset = 0;
    for (const piece of this.pieces) {
      starts.push(offset);
      offset += piece.lines;
    }
    // The edits were made for this pass alone: each is moved back to its piece's lines where it stands.
    for (const e of takeFixes(fixes, lines) as OwnedEdit[]) {
      e.start -= starts[e.piece];
      e.end -= starts[e.piece];
      this.pieces[e.piece].edits.push(e);
    }
  }

  private applyStep(): void {
    while (this.applied < this.pieces.length && this.pieces[this.applied].edits.length === 0) this.applied++;
    if (this.applied < this.pieces.length) {
      const k = this.applied++;
      const piece = this.pieces[k];
      this.edited = true;
      let lines = piece.lines;
      for (const e of piece.edits) lines += e.lines.length - (e.end - e.start);
      // Only the last piece can lose every line (the others end in a blank line no fix touches).
      this.pieces[k] = lines === 0 ? { ...piece, text: "", lines: 0, edits: [] } : this.makePiece(applyLineEdits(piece.text, piece.edits), k === 0);
      return;
    }
    this.beginSettle();
  }

  /**
   * Splits the next stretch of the repaired text into lines (cut from the
   * text itself, so they hold on to nothing else); after the last, the text
   * is done and its lines go to the parse.
   */
  private linesStep(): void {
    // The pieces are the text cut at line breaks: unless a fix changed one,
    // they join to the text as it came, and a long draft is not copied whole
    // in one step (some hundred milliseconds for 10 MB on a busy machine).
    const text = (this.joined ??= this.edited ? this.pieces.map((p) => p.text).join("\n") : this.text);
    if (this.splitAt <= text.length) {
      // About a piece's worth of characters per step.
      const cut = text.indexOf("\n", this.splitAt + this.sizes.piece);
      const end = cut === -1 ? text.length : cut;
      for (const line of text.slice(this.splitAt, end).split("\n")) this.lines.push(line);
      this.splitAt = end + 1;
      return;
    }
    this.output = text;
    rememberLines(text, this.lines);
    this.lines = [];
    this.joined = null;
  }

  /** Drops emptied pieces; the pieces whose seam no longer holds are joined by `settleStep`. */
  private beginSettle(): void {
    this.pieces = this.pieces.filter((p) => p.lines > 0);
    if (this.headPieces > this.pieces.length) this.headPieces = -1;
    this.settling = { settled: [], k: 0, run: null, recut: null };
    this.stage = "settle";
  }

  /**
   * Joins the next runs of pieces whose seams gave way, reading about
   * `SETTLE_PIECES` pieces' worth of text per step. A run is joined at once,
   * its end read on from where the run's scan stood: joined two by two, the
   * growing piece was read again for each, in time growing with the square
   * of the run.
   */
  private settleStep(): void {
    const pieces = this.pieces;
    const state = this.settling!;
    const { settled } = state;
    // Never none: every step reads at least one piece.
    let budget = SETTLE_PIECES * Math.max(1, this.sizes.piece);
    for (;;) {
      const recut = state.recut;
      if (recut) {
        // Past the first stretch a joined run is cut again where it may be,
        // so no step checks a long run whole.
        const { joined, first, out } = recut;
        const text = joined.text;
        while (recut.at <= text.length) {
          if (budget <= 0) return;
          const at = recut.at;
          const cut = nextCut(text, at, this.sizes.piece, first && at === 0);
          const piece = this.makePiece(text.slice(at, cut >= text.length ? text.length : cut - 1), first && at === 0);
          budget -= piece.text.length + 1;
          out.push(piece);
          recut.at = cut >= text.length ? text.length + 1 : cut;
        }
        // Unless no cut was found, or the last piece would not end as the whole does.
        if (out.length > 1 && out[out.length - 1].ends === joined.ends) for (const p of out) settled.push(p);
        else settled.push(joined);
        state.recut = null;
      }
      if (state.k >= pieces.length) break;
      const k = state.k;
      const run = (state.run ??= { m: k + 1, ends: pieces[k].ends, scan: null });
      while (run.m < pieces.length && !(run.ends && pieces[run.m].starts)) {
        if (budget <= 0) return;
        if (!run.scan) {
          run.scan = new CutScan(settled.length === 0);
          feedLines(run.scan, pieces[k].text);
          budget -= pieces[k].text.length + 1;
        }
        budget -= pieces[run.m].text.length + 1;
        feedLines(run.scan, pieces[run.m++].text);
        run.ends = run.scan.closed;
      }
      const m = run.m;
      if (m === k + 1) settled.push(pieces[k]);
      else {
        const joined = joinPieces(pieces.slice(k, m), run.ends);
        budget -= joined.text.length;
        // The first stretch keeps its count of pieces.
        if (this.headPieces < 0 || k >= this.headPieces) state.recut = { joined, at: 0, first: settled.length === 0, out: [] };
        else settled.push(joined);
        // Pieces joined inside the first stretch leave fewer there; a join across its end undoes it.
        if (this.headPieces >= 0) {
          if (m <= this.headPieces) this.headPieces -= m - k - 1;
          else if (k + 1 <= this.headPieces) this.headPieces = -1;
        }
      }
      state.k = m;
      state.run = null;
      if (budget <= 0) return;
    }
    this.pieces = settled;
    this.settling = null;
    this.literal = this.pieces.some((p) => p.html);
    this.pass++;
    this.stage = "check";
    this.due = 0;
    this.context = undefined;
  }
}
