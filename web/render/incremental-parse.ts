// Re-parses only what an edit touched. The text between the unchanged head
// and tail of the document is parsed again from the start of the block before
// the change up to a block boundary after it where the new parse falls back
// into step with the old one; every other block keeps its object, key and
// HTML (shifted when the line count changed). Whatever the document holds
// that ties distant blocks together (footnotes, reference definitions,
// equation numbers, a table of contents, duplicate heading slugs) sends the
// edit back to a full parse when the edit touches it, so the result is always
// the one a full parse gives.
import type { Token } from "markdown-it";
import {
  blocksOfTokens,
  isBlankLine,
  keyMaker,
  parseDocumentWithTokens,
  titleOf,
  type Block,
  type BlockCounts,
  type HeadingEntry,
  type ParsedDocument,
} from "./blocks";
import { parseMarkdown, type RenderEnv } from "./engine";
import {
  headingSlugs,
  ParseJob,
  prefixCounts,
  prefixOf,
  SlugSet,
  type ParseOutcome,
  type PieceSizes,
  type SlugEntry,
} from "./sliced-parse";
import { lineChange } from "./text-diff";
import type { ReadingSettings } from "./reading";

interface ParseMemo {
  source: string;
  reading: ReadingSettings;
  references: Record<string, unknown> | undefined;
  /** Every heading of the document, nested ones too, in order. */
  slugs: SlugEntry[];
  hasToc: boolean;
  /** Blocks per key prefix; handed on to the next parse, null once handed on. */
  prefixes: BlockCounts | null;
}

const memos = new WeakMap<ParsedDocument, ParseMemo>();

/** Past this share of the document a window is no cheaper than a full parse. */
const WINDOW_SHARE = 0.5;

// A line that may define a link reference or a footnote, and text that may
// hold equations numbered across the document.
const DEFINITION_LINE = /\[[^\]\n]*\]:/;
const MATH_TEXT = /\$\$|\\\[|\\begin\{|^\s*(?:`{3,}|~{3,})\s*math/im;
// A <details> box takes in the blocks up to its close, wherever that is.
const DETAILS_TAG = /<\/?details[\s>]/i;

/** One parse of the whole text, with what later edits need. */
function wholeParse(source: string, reading: ReadingSettings): ParseOutcome {
  const env: RenderEnv = { reading };
  const { parsed, tokens } = parseDocumentWithTokens(source, env);
  return {
    parsed,
    references: (env as { references?: Record<string, unknown> }).references,
    slugs: headingSlugs(tokens, 0).map((h) => h.entry),
    hasToc: parsed.blocks.some((b) => b.kind === "toc"),
  };
}

function remember(outcome: ParseOutcome, source: string, reading: ReadingSettings): ParsedDocument {
  const { parsed, references, slugs, hasToc } = outcome;
  const prefixes = outcome.prefixes ?? prefixCounts(parsed.blocks);
  memos.set(parsed, { source, reading, references, slugs, hasToc, prefixes });
  return parsed;
}

/**
 * The whole parse of `source`, the same as `fullParse`'s, a piece of about
 * `ms` milliseconds at a time with `between` awaited after each piece (it
 * may throw to stop). A text the pieces cannot stand for is parsed whole.
 */
export async function parseInSlices(
  source: string,
  reading: ReadingSettings,
  ms: number,
  between: () => Promise<void>,
): Promise<ParsedDocument> {
  const job = new ParseJob(source, reading, wholeParse);
  while (!job.run(ms)) await between();
  return job.result()!.parsed;
}

/** A full parse whose result later edits can update. */
export function fullParse(source: string, reading: ReadingSettings, sizes?: PieceSizes): ParsedDocument {
  if (!sizes) return remember(wholeParse(source, reading), source, reading);
  // The same result, parsed a piece at a time.
  const job = new ParseJob(source, reading, wholeParse, sizes);
  job.runTo(Infinity);
  return resultOf(job);
}

/**
 * The parse of `source`, reusing `prev` (an earlier result of this module)
 * for everything the change between the two texts did not touch.
 * `partialOk`: a long new text may answer its first screen only (see
 * `isPartial`), parsed on by `parseOn`; an edit of such a partial result
 * answers a partial result of the new text.
 */
export function updateParse(
  prev: ParsedDocument | null,
  source: string,
  reading: ReadingSettings,
  partialOk = false,
): ParsedDocument {
  const whole = () => (partialOk ? firstScreen(source, reading) : fullParse(source, reading));
  const job = prev ? jobs.get(prev) : undefined;
  if (job && job.reading === reading) {
    if (job.done) return updateParse(resultOf(job), source, reading, partialOk);
    if (anotherText(job.source, source)) return whole();
    const changed = job.edit(source);
    // The blocks around a change come back at once; the rest follows.
    if (!partialOk) job.runTo(Infinity);
    else if (changed !== null) job.runTo(changed + FIRST_SCREEN_LINES);
    return resultOf(job);
  }
  const memo = prev ? memos.get(prev) : undefined;
  if (!prev || !memo || memo.reading !== reading || !memo.prefixes) return whole();
  if (memo.source === source) return prev;
  if (anotherText(memo.source, source)) return whole();
  return incremental(prev, memo, source) ?? whole();
}

/** Another text altogether (a draft opened over a short one) rather than an edit. */
function anotherText(old: string, source: string): boolean {
  return Math.abs(source.length - old.length) > Math.max(source.length, old.length) * WINDOW_SHARE;
}

/** Texts longer than this may show their first screen before the whole is parsed. */
const FIRST_SCREEN_CHARS = 200_000;
/** Lines parsed at once around a change of a partial result. */
const FIRST_SCREEN_LINES = 600;
/** Partial results and the parses that carry them on. */
const jobs = new WeakMap<ParsedDocument, ParseJob>();

/** Whether `parsed` holds only the first blocks of its text (see `updateParse`). */
export function isPartial(parsed: ParsedDocument): boolean {
  return jobs.has(parsed);
}

/**
 * Parses the text of a partial result on for about `ms` milliseconds; true
 * once the whole is parsed. `updateParse` with the partial result and its
 * text then answers the blocks parsed so far, or the whole.
 */
export function parseOn(partial: ParsedDocument, ms: number): boolean {
  const job = jobs.get(partial);
  return !job || job.run(ms);
}

function resultOf(job: ParseJob): ParsedDocument {
  const outcome = job.result();
  if (outcome) return memos.has(outcome.parsed) ? outcome.parsed : remember(outcome, job.source, job.reading);
  const partial = job.partial();
  jobs.set(partial, job);
  return partial;
}

/** The first screen of a long text (its first piece) while the rest waits. */
function firstScreen(source: string, reading: ReadingSettings): ParsedDocument {
  if (source.length <= FIRST_SCREEN_CHARS) return fullParse(source, reading);
  const job = new ParseJob(source, reading, wholeParse);
  job.runTo(1);
  return resultOf(job);
}

/** First index in `blocks` whose start is at least `line`. */
function firstFrom(blocks: readonly Block[], line: number): number {
  let lo = 0;
  let hi = blocks.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (blocks[mid].start < line) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

function firstLineFrom<T extends { line: number }>(entries: readonly T[], line: number): number {
  let lo = 0;
  let hi = entries.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (entries[mid].line < line) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

function shifted<T extends { line: number }>(entries: readonly T[], delta: number): T[] {
  return delta === 0 ? entries.slice() : entries.map((e) => ({ ...e, line: e.line + delta }));
}

/** Splices entries sorted by line: [0, from) kept, `mid`, [to, ...) shifted. */
function spliceByLine<T extends { line: number }>(old: readonly T[], from: number, to: number, mid: readonly T[], delta: number): T[] {
  const a = firstLineFrom(old, from);
  const b = firstLineFrom(old, to);
  return old.slice(0, a).concat(mid, shifted(old.slice(b), delta));
}

function syncable(b: Block | undefined): boolean {
  return b !== undefined && b.kind !== "definitions" && b.kind !== "footnotes";
}

function incremental(prev: ParsedDocument, memo: ParseMemo, source: string): ParsedDocument | null {
  const old = memo.source;
  const oldLines = prev.lines;
  const L = oldLines.length;

  // Unchanged whole lines at the head and the tail; at least one line of
  // each text stays between them.
  const { start: p, oldEnd: oldMiddleEnd, delta, lines } = lineChange(old, oldLines, source);
  const oldMiddle = oldLines.slice(p, oldMiddleEnd).join("\n");
  if (oldMiddle.includes("[^") || DEFINITION_LINE.test(oldMiddle) || MATH_TEXT.test(oldMiddle) || DETAILS_TAG.test(oldMiddle)) return null;

  const blocks = prev.blocks;
  // The window starts at a block at least two lines above the first changed
  // line: whether a block ends can hang on the line after the next block's
  // first (a table's delimiter row interrupts a paragraph).
  const from = Math.max(0, firstFrom(blocks, p - 1) - 1);
  const R = from < blocks.length && blocks[from].start < p - 1 ? blocks[from].start : 0;
  const keepBefore = R === 0 ? 0 : from;
  if (keepBefore < blocks.length && R > 0 && !syncable(blocks[keepBefore])) return null;

  // Grow the window until a block of the old parse starts where the new
  // parse also starts a block.
  let j = firstFrom(blocks, oldMiddleEnd);
  let step = 1;
  const pad = R > 0 ? 1 : 0;
  const base = R - pad;
  let tokens!: Token[];
  let env!: RenderEnv;
  let syncLine: number; // in new lines; lines.length when the window runs to the end
  // The footnotes block stands after every other and has no lines.
  const last = blocks.length > 0 && blocks[blocks.length - 1].kind === "footnotes" ? blocks.length - 1 : blocks.length;
  for (;;) {
    while (j < last && !syncable(blocks[j])) j++;
    j = Math.min(j, last);
    const sync = j < last ? blocks[j] : undefined;
    syncLine = sync ? sync.start + delta : lines.length;
    let ahead = j + 1;
    while (ahead < last && !syncable(blocks[ahead])) ahead++;
    const windowEnd = sync ? (ahead < last ? blocks[ahead].start : L) + delta : lines.length;
    if (windowEnd - R > lines.length * WINDOW_SHARE && lines.length > 200) return null;
    const text = (pad ? "\n" : "") + lines.slice(R, windowEnd).join("\n");
    if (text.includes("[^") || DEFINITION_LINE.test(text) || MATH_TEXT.test(text) || DETAILS_TAG.test(text)) return null;
    env = { reading: memo.reading };
    if (memo.references) (env as { references?: object }).references = Object.create(memo.references) as object;
    tokens = parseMarkdown(text, env);
    if (!sync) break;
    const at = tokens.findIndex((t) => t.level === 0 && t.map !== null && t.map[0] + base >= syncLine);
    if (at !== -1 && tokens[at].map![0] + base === syncLine) {
      tokens = tokens.slice(0, at);
      break;
    }
    j += step;
    step *= 2;
  }
  if (tokens.some((t) => t.type === "toc" || (t.level === 0 && t.nesting !== -1 && !t.map))) return null;

  const oldSyncLine = syncLine - delta;
  const removed = blocks.slice(keepBefore, j);
  if (removed.some((b) => b.kind === "definitions")) return null;

  // Heading slugs are numbered across the document.
  const windowHeadings = headingSlugs(tokens, base);
  const oldFrom = firstLineFrom(memo.slugs, R);
  const oldTo = firstLineFrom(memo.slugs, oldSyncLine);
  let slugs: SlugEntry[];
  const sameBases =
    windowHeadings.length === oldTo - oldFrom && windowHeadings.every((h, i) => h.entry.base === memo.slugs[oldFrom + i].base);
  if (windowHeadings.length > 0 && sameBases && !memo.hasToc) {
    // The same headings in the same order: every slug stays as it was.
    windowHeadings.forEach((h, i) => {
      h.entry.slug = memo.slugs[oldFrom + i].slug;
      h.token.attrSet("id", h.entry.slug);
    });
    slugs = memo.slugs.slice(0, oldFrom).concat(
      windowHeadings.map((h) => h.entry),
      shifted(memo.slugs.slice(oldTo), delta),
    );
  } else if (windowHeadings.length > 0 || oldTo > oldFrom) {
    if (memo.hasToc) return null;
    const used = new SlugSet(memo.slugs.slice(0, oldFrom).map((s) => s.slug));
    for (const h of windowHeadings) {
      h.entry.slug = used.take(h.entry.base);
      h.token.attrSet("id", h.entry.slug);
    }
    for (let i = oldTo; i < memo.slugs.length; i++) {
      if (used.take(memo.slugs[i].base) !== memo.slugs[i].slug) return null;
    }
    slugs = memo.slugs.slice(0, oldFrom).concat(
      windowHeadings.map((h) => h.entry),
      shifted(memo.slugs.slice(oldTo), delta),
    );
  } else {
    slugs = memo.slugs.slice(0, oldFrom).concat(shifted(memo.slugs.slice(oldTo), delta));
  }

  const covered = new Uint8Array(lines.length);
  const made = blocksOfTokens(tokens, env, lines, base, covered, keyMaker());
  // A block parsed again to the same result keeps its object.
  const removedAt = new Map(removed.map((b) => [b.start, b]));
  made.blocks = made.blocks.map((b) => {
    const was = removedAt.get(b.start);
    return was && was.key === b.key && was.end === b.end && b.start < p ? was : b;
  });
  for (let i = R; i < syncLine; i++) if (!covered[i] && !isBlankLine(lines[i])) return null;

  // Keys count earlier blocks with the same prefix across the document.
  const prefixes = memo.prefixes!;
  const touched = new Set<string>();
  for (const b of removed) {
    const k = prefixOf(b.key);
    prefixes.set(k, prefixes.get(k)! - 1);
    touched.add(k);
  }
  let recount = false;
  for (const b of made.blocks) {
    const k = prefixOf(b.key);
    if ((prefixes.get(k) ?? 0) > 0) recount = true;
    touched.add(k);
  }
  for (const k of touched) if (!recount && (prefixes.get(k) ?? 0) > 0) recount = true;
  for (const b of made.blocks) {
    const k = prefixOf(b.key);
    prefixes.set(k, (prefixes.get(k) ?? 0) + 1);
  }
  memo.prefixes = null;

  const tail = delta === 0 ? blocks.slice(j) : blocks.slice(j).map((b) => ({ ...b, start: b.start + delta, end: b.end + delta }));
  let nextBlocks = blocks.slice(0, keepBefore).concat(made.blocks, tail);
  let headings = spliceByLine(prev.headings, R, oldSyncLine, made.headings, delta);
  if (recount) {
    const counts = new Map<string, number>();
    nextBlocks = nextBlocks.map((b) => {
      const k = prefixOf(b.key);
      if (!touched.has(k)) return b;
      const n = counts.get(k) ?? 0;
      counts.set(k, n + 1);
      const key = `${k}-${n}`;
      return key === b.key ? b : { ...b, key };
    });
    headings = nextBlocks
      .filter((b) => b.kind === "heading")
      .map((b): HeadingEntry => ({ key: b.key, level: b.level ?? 1, text: b.text ?? "", line: b.start }));
  }

  const parsed: ParsedDocument = {
    lines,
    blocks: nextBlocks,
    headings,
    links: spliceByLine(prev.links, R, oldSyncLine, made.links, delta),
    images: spliceByLine(prev.images, R, oldSyncLine, made.images, delta),
    title: titleOf(headings),
  };
  memos.set(parsed, { source, reading: memo.reading, references: memo.references, slugs, hasToc: memo.hasToc, prefixes });
  return parsed;
}
