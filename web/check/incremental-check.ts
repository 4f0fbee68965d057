// The document check, re-run only where an edit changed the text. The
// document is cut into segments at blank lines; each segment is checked on
// its own with `checkDocument` and its findings are kept, relative to the
// segment, until its text changes. A cut is only made where no rule looks
// across it: outside code fences and tables (tables end at blank lines). In
// a document with footnotes, which labels are defined is read over every
// segment first, and each segment holding "[^" is checked with those facts
// (see footnote-rule); such a document is checked afresh at every edit. When
// the segments cannot stand for the whole (a fence that would wrap the
// document, a fence left open before the end, footnotes the whole check
// would ask the engine about), the whole text is checked instead. Findings
// the whole check sums into one (citation markers, tracking tags, undefined
// footnotes) are summed over the segments into the first one's.
import { djb2, isBlankLine } from "@/render/blocks";
import { lineChange } from "@/render/text-diff";
import {
  asksEngine,
  checkDocument,
  mergeFootnotes,
  mightHoldLiteralBlocks,
  parseFenceLine,
  pieceFootnotes,
  type CheckResult,
  type FenceLine,
  type MergedFootnotes,
} from "./rules";
import { mergeSegments, mergeSteps } from "./segment-merge";

interface Segment {
  start: number;
  end: number;
  /**
   * The segment's findings, named by their lines in the whole document. Their
   * texts name lines, so a segment with findings is checked again whenever it
   * moves; one without findings moves freely.
   */
  result: CheckResult;
}

interface CheckMemo {
  source: string;
  lines: string[];
  /** Null when the document cannot be cut. */
  segments: Segment[] | null;
}

const memos = new WeakMap<CheckResult, CheckMemo>();

/**
 * Segment sizes: a cut comes no sooner than `min` lines after a segment's
 * start, and at the first blank line past `max`. A pending check cuts and
 * checks `step` lines at a time.
 */
export interface SegmentSizes {
  min: number;
  max: number;
  step?: number;
}

const SIZES: SegmentSizes = { min: 24, max: 400 };

export { RECORD_ORDER, SUMMED } from "./segment-merge";
export { SEVERITY_RANK } from "./rules";

function fenceOf(line: string): FenceLine | null {
  return line.includes("```") || line.includes("~~~") ? parseFenceLine(line) : null;
}

/**
 * Start lines of the segments of lines [from, to): a cut follows a blank
 * line outside any fence, where the text itself says so (so cuts stay put
 * when lines are added elsewhere) or the segment has grown long. A fence
 * that holds another with the same marker leaves its stretch uncut.
 * `closed`: no fence is open at `to`, so the text after it can be cut alone.
 */
function cutPoints(lines: readonly string[], from: number, to: number, sizes: SegmentSizes): { starts: number[]; closed: boolean } {
  const starts = [from];
  let open: FenceLine | null = null;
  let nested = false;
  let segStart = from;
  for (let i = from; i < to; i++) {
    const line = lines[i];
    const fence = fenceOf(line);
    if (fence) {
      if (!open) open = fence;
      else if (fence.char === open.char && fence.len >= open.len) {
        if (fence.info === "") open = null;
        else nested = true;
      }
      continue;
    }
    if (open || nested || i + 1 >= to || !isBlankLine(line) || i - segStart < sizes.min) continue;
    const before = lines[i - 1];
    if (i - segStart >= sizes.max || parseInt(djb2(before).slice(-1), 36) % 6 === 0) {
      segStart = i + 1;
      starts.push(segStart);
    }
  }
  return { starts, closed: !open && !nested };
}

function found(result: CheckResult): boolean {
  return result.issues.length > 0 || result.stray.length > 0 || result.footnotes.length > 0;
}

/**
 * Lines [start, end) joined with line breaks. A long stretch is joined a
 * chunk at a time: a copy of its lines would be an array of the text's
 * length, which the engine maps afresh at every check.
 */
export function joinLines(lines: readonly string[], start: number, end: number, chunk = 8192): string {
  if (end - start <= chunk) return lines.slice(start, end).join("\n");
  const parts: string[] = [];
  for (let at = start; at < end; at += chunk) parts.push(lines.slice(at, Math.min(end, at + chunk)).join("\n"));
  return parts.join("\n");
}

function checkSegment(lines: readonly string[], start: number, end: number, notes?: MergedFootnotes): Segment {
  const text = joinLines(lines, start, end);
  const footnotes = notes && text.includes("[^") ? { ...notes, engineDefined: null, offset: start } : undefined;
  return { start, end, result: checkDocument(text, { lineBase: start, footnotes }) };
}

function segmentsOf(lines: readonly string[], starts: readonly number[], to: number, notes?: MergedFootnotes): Segment[] {
  return starts.map((s, k) => checkSegment(lines, s, k + 1 < starts.length ? starts[k + 1] : to, notes));
}

/** The footnote facts of a text cut into segments, a segment at a time, and whether the whole check would ask the engine. */
class NoteGathering {
  readonly merged: MergedFootnotes = { definitions: new Map(), candidates: new Map() };
  private readonly facts: ReturnType<typeof pieceFootnotes>[] = [];
  private literal = false;

  add(lines: readonly string[], start: number, end: number): void {
    const text = joinLines(lines, start, end);
    // Front matter can only open the first segment.
    if (!this.literal) {
      const tags: number[] = [];
      for (let i = start; i < end; i++) if (lines[i].includes("<")) tags.push(i);
      if (mightHoldLiteralBlocks(lines, tags, start > 0)) this.literal = true;
    }
    if (!text.includes("[^")) return;
    const facts = pieceFootnotes(text, start);
    mergeFootnotes(this.merged, facts, 0);
    this.facts.push(facts);
  }

  /** Raw HTML, front matter, or a reference the engine would be asked about: the segments cannot stand for the whole. */
  get doubtful(): boolean {
    return this.literal || this.facts.some((f) => asksEngine(f, this.merged));
  }
}

/** The whole document's findings from its segments', or null when they cannot stand for it. */
const merge = mergeSegments;

function remember(result: CheckResult, memo: CheckMemo): CheckResult {
  memos.set(result, memo);
  return result;
}

function fromScratch(source: string, lines: string[], sizes: SegmentSizes): CheckResult {
  const { starts } = cutPoints(lines, 0, lines.length, sizes);
  let notes: MergedFootnotes | undefined;
  if (source.includes("[^")) {
    const gathering = new NoteGathering();
    starts.forEach((s, k) => gathering.add(lines, s, k + 1 < starts.length ? starts[k + 1] : lines.length));
    if (gathering.doubtful) return remember(checkDocument(source), { source, lines, segments: null });
    notes = gathering.merged;
  }
  const segments = segmentsOf(lines, starts, lines.length, notes);
  return remember(merge(segments) ?? checkDocument(source), { source, lines, segments });
}

/**
 * The check of `source`, re-checking only the segments of `prev`'s text that
 * changed. A text without an earlier check longer than `pendingOver`
 * characters answers an empty pending result at once (see `isChecking`),
 * checked on by `checkOn`; an edit while it is pending moves the check to
 * the new text and answers the same pending result.
 */
export function updateCheck(
  prev: CheckResult | null,
  source: string,
  sizes: SegmentSizes = SIZES,
  pendingOver = Infinity,
  /** `source` split into lines, when the caller has them. */
  sourceLines?: string[],
): CheckResult {
  const job = prev ? jobs.get(prev) : undefined;
  if (job) {
    if (job.done) return updateCheck(job.result!, source, sizes, pendingOver, sourceLines);
    job.edit(source);
    if (pendingOver !== Infinity) return prev!;
    job.run(Infinity);
    return job.result!;
  }
  const memo = prev ? memos.get(prev) : undefined;
  if (!memo) {
    if (source.length > pendingOver) return pending(new CheckJob(source, sizes, sourceLines));
    return fromScratch(source, source.split("\n"), sizes);
  }
  if (memo.source === source) return prev!;
  if (!memo.segments || source.includes("[^")) return fromScratch(source, source.split("\n"), sizes);

  // A change of most of a long text (another text, say) is no edit.
  const long = source.length > pendingOver;
  if (long && Math.abs(source.length - memo.source.length) > source.length / 2) return pending(new CheckJob(source, sizes, sourceLines));
  const { start: p, oldEnd, middle, delta, lines } = lineChange(memo.source, memo.lines, source);
  if (long && middle.length > lines.length / 2) return pending(new CheckJob(source, sizes, lines));

  // Segments the change touches (a change on a segment's edge touches both
  // sides) are cut and checked again; the others are kept, shifted.
  const segs = memo.segments;
  let a = 0;
  while (a < segs.length && segs[a].end < p) a++;
  let b = a;
  while (b < segs.length && segs[b].start <= oldEnd) b++;
  const from = segs[a].start;
  // A fence left open at the end of the changed stretch runs on into the
  // segments after it: they are cut again with it.
  let cut = cutPoints(lines, from, segs[b - 1].end + delta, sizes);
  while (!cut.closed && b < segs.length) cut = cutPoints(lines, from, segs[b++].end + delta, sizes);
  const fresh = segmentsOf(lines, cut.starts, segs[b - 1].end + delta);
  const kept = segs
    .slice(b)
    .map((g) =>
      delta === 0 ? g : found(g.result) ? checkSegment(lines, g.start + delta, g.end + delta) : { ...g, start: g.start + delta, end: g.end + delta },
    );
  const segments = segs.slice(0, a).concat(fresh, kept);
  return remember(merge(segments) ?? checkDocument(source), { source, lines, segments });
}

/** Lines cut into segments and checked per step, doubled while no cut falls in them. */
const STEP_LINES = 2000;
/** Pending results and the checks that carry them on. */
const jobs = new WeakMap<CheckResult, CheckJob>();

function pending(job: CheckJob): CheckResult {
  const result: CheckResult = { issues: [], footnotes: [], stray: [] };
  jobs.set(result, job);
  return result;
}

/** Whether `result` is a check still pending (it then holds no findings). */
export function isChecking(result: CheckResult): boolean {
  const job = jobs.get(result);
  return job !== undefined && !job.done;
}

/**
 * Checks the text of a pending result on for about `ms` milliseconds; true
 * once it is done. `updateCheck` with the pending result then answers the
 * whole check.
 */
export function checkOn(result: CheckResult, ms: number): boolean {
  const job = jobs.get(result);
  return !job || job.run(ms);
}

/**
 * The segments of a text cut and checked a stretch of lines at a time, in
 * order, as `fromScratch` cuts and checks them all at once: a cut found
 * before the end of a stretch is where the whole text's scan cuts too, and
 * the scan starts again from the last one.
 */
class CheckJob {
  result: CheckResult | null = null;
  private lines: string[];
  private segments: Segment[] = [];
  /** Start of the first segment not yet checked. */
  private from = 0;
  private span: number;
  /**
   * Whether the text holds footnotes: then it is cut first, its footnote
   * facts gathered over the segments, and the segments checked with them,
   * all a stretch at a time.
   */
  private whole: boolean;
  private bounds: Array<[number, number]> = [];
  private notes: { gathering: NoteGathering; next: number; merged: MergedFootnotes | null } | null = null;
  /** The findings of every segment being merged, once all are checked. */
  private merging: Generator<void, CheckResult | null> | null = null;

  constructor(
    private source: string,
    private readonly sizes: SegmentSizes,
    lines = source.split("\n"),
  ) {
    this.lines = lines;
    this.whole = source.includes("[^");
    this.span = this.stepLines;
  }

  private get stepLines(): number {
    return this.sizes.step ?? STEP_LINES;
  }

  get done(): boolean {
    return this.result !== null;
  }

  run(ms: number): boolean {
    const until = performance.now() + ms;
    while (!this.result) {
      this.step();
      if (performance.now() >= until) break;
    }
    return this.result !== null;
  }

  private step(): void {
    const { lines, sizes } = this;
    if (this.merging) {
      this.mergeStep();
      return;
    }
    if (this.notes) {
      this.noteStep();
      return;
    }
    const to = Math.min(lines.length, this.from + this.span);
    const { starts } = cutPoints(lines, this.from, to, sizes);
    if (to === lines.length) {
      this.take(starts, to);
      if (this.whole) {
        this.notes = { gathering: new NoteGathering(), next: 0, merged: null };
        return;
      }
      this.merging = mergeSteps(this.segments, this.stepLines);
      return;
    }
    if (starts.length < 2) {
      this.span *= 2;
      return;
    }
    const last = starts.pop()!;
    this.take(starts, last);
    this.from = last;
    this.span = this.stepLines;
  }

  /** The segments cut: checked at once, or in a text with footnotes only noted until their facts are known. */
  private take(starts: number[], to: number): void {
    if (!this.whole) {
      for (const g of segmentsOf(this.lines, starts, to)) this.segments.push(g);
      return;
    }
    starts.forEach((s, k) => this.bounds.push([s, k + 1 < starts.length ? starts[k + 1] : to]));
  }

  /** Gathers the footnote facts over the segments, then checks them, about a stretch of lines per step. */
  private noteStep(): void {
    const notes = this.notes!;
    const { lines, bounds } = this;
    let budget = this.stepLines;
    if (!notes.merged) {
      while (notes.next < bounds.length && budget > 0) {
        const [s, e] = bounds[notes.next++];
        notes.gathering.add(lines, s, e);
        budget -= e - s;
      }
      if (notes.next < bounds.length) return;
      if (notes.gathering.doubtful) {
        this.result = remember(checkDocument(this.source), { source: this.source, lines, segments: null });
        return;
      }
      notes.merged = notes.gathering.merged;
      notes.next = 0;
      return;
    }
    while (notes.next < bounds.length && budget > 0) {
      const [s, e] = bounds[notes.next++];
      this.segments.push(checkSegment(lines, s, e, notes.merged));
      budget -= e - s;
    }
    if (notes.next < bounds.length) return;
    this.merging = mergeSteps(this.segments, this.stepLines);
  }

  /** Merges the segments' findings a step at a time; the result once merged. */
  private mergeStep(): void {
    const next = this.merging!.next();
    if (!next.done) return;
    this.merging = null;
    const { source, lines, segments } = this;
    this.result = remember(next.value ?? checkDocument(source), { source, lines, segments });
  }

  /** Moves the pending check to `source`, keeping the segments before the change. */
  edit(source: string): void {
    if (source === this.source) return;
    // The merge reads segments the edit may drop or replace: it starts again once they are checked.
    this.merging = null;
    const { start: p, lines } = lineChange(this.source, this.lines, source);
    const segs = this.segments;
    let keep = segs.length;
    while (keep > 0 && segs[keep - 1].end >= p) keep--;
    if (keep < segs.length) {
      this.from = segs[keep].start;
      segs.length = keep;
    }
    const wasWhole = this.whole;
    this.source = source;
    this.lines = lines;
    this.whole = source.includes("[^");
    this.span = this.stepLines;
    if (this.whole || wasWhole) {
      // Footnote facts span the text: it is cut and read again from the top.
      this.segments = [];
      this.bounds = [];
      this.notes = null;
      this.from = 0;
    }
  }
}
