// The whole parse of a long text, a piece at a time, so that the page never
// waits seconds for it. A piece of lines is parsed on its own and its blocks
// are kept up to the start of its last top-level block that has two more
// lines after it inside the piece: every block before that ended on what the
// lines up to there say, so the whole text's parse holds the same blocks,
// and it starts a block at the same line, where the next piece begins. What
// ties the pieces together is carried from one to the next: block key
// counters and heading slugs; link references are found before the pieces
// and a table of contents is drawn again at the end; footnotes are numbered
// across the pieces and listed at the end (see `PieceFootnotes`). What a
// piece cannot see otherwise (inline notes, numbered equations) sends the job
// to one parse of the whole text; a display formula that may close past the
// piece keeps the cut above it.
import type { Token } from "markdown-it";
import {
  blockHash,
  blocksOfTokens,
  definitionBlocks,
  isBlankLine,
  keyMaker,
  titleOf,
  topLevelGroups,
  type Block,
  type BlockCounts,
  type HeadingEntry,
  type ImageEntry,
  type KeyMaker,
  type LinkEntry,
  type ParsedDocument,
} from "./blocks";
import { inlinePlainText, parseMarkdown, slugBase, tocListHtml, type RenderEnv, type TocEntry } from "./engine";
import { PieceFootnotes } from "./footnote-pieces";
import { splitLines } from "./lines";
import { ShardedMap } from "./sharded-map";
import { lineChange } from "./text-diff";
import type { ReadingSettings } from "./reading";

export interface SlugEntry {
  line: number;
  base: string;
  slug: string;
}

/** Every heading of a token list (nested ones too) at or after `base`, with its slug entry and plain text. */
export function headingSlugs(tokens: readonly Token[], base: number): { token: Token; entry: SlugEntry; text: string }[] {
  const out: { token: Token; entry: SlugEntry; text: string }[] = [];
  for (let i = 0; i < tokens.length; i++) {
    const t = tokens[i];
    if (t.type !== "heading_open" || !t.map) continue;
    const inline = tokens[i + 1];
    if (!inline || inline.type !== "inline") continue;
    const text = inlinePlainText(inline.children);
    out.push({ token: t, entry: { line: t.map[0] + base, base: slugBase(text), slug: t.attrGet("id") ?? "" }, text });
  }
  return out;
}

export function prefixOf(key: string): string {
  return key.slice(0, key.lastIndexOf("-"));
}

/** Blocks per key prefix. */
export function prefixCounts(blocks: readonly Block[]): BlockCounts {
  const counts: BlockCounts = new ShardedMap<number>();
  for (const b of blocks) {
    const p = prefixOf(b.key);
    counts.set(p, (counts.get(p) ?? 0) + 1);
  }
  return counts;
}

/**
 * Slugs taken so far; the next suffix per base skips those known taken (the
 * set only grows, so the first free suffix never moves back), which keeps
 * many identical headings linear.
 */
export class SlugSet {
  private used = new Set<string>();
  private nextSuffix = new Map<string, number>();
  constructor(taken: Iterable<string> = []) {
    for (const s of taken) this.used.add(s);
  }
  take(base: string): string {
    let slug = base;
    if (this.used.has(slug)) {
      let n = this.nextSuffix.get(base) ?? 1;
      while (this.used.has(`${base}-${n}`)) n++;
      this.nextSuffix.set(base, n + 1);
      slug = `${base}-${n}`;
    }
    this.used.add(slug);
    return slug;
  }
}

// Text the pieces cannot stand for: equation numbers count across the
// document unless numbering is off. Link reference
// definitions are found first (see `referencesOf`); a table of contents is
// drawn again once every heading is known (see `finish`).
const DEFINITION_LINE = /\[[^\]\n]*\]:/g;
const MATH_TEXT = /\$\$|\\\[|\\begin\{|^\s*(?:`{3,}|~{3,})\s*math/im;

function needsWhole(source: string, reading: ReadingSettings): boolean {
  return String(reading.mathNumbering) !== "none" && MATH_TEXT.test(source);
}

/** Lines between a block start and the piece's end that the parse of the blocks before it may have looked at. */
const LOOKAHEAD = 2;

export interface PieceSizes {
  /** Lines of the first piece (the first screen). */
  first: number;
  /** Fewest and most lines of a later piece. */
  min: number;
  max: number;
  /** Time a piece should take; later pieces are sized from the time the last one took. */
  ms: number;
}

export const PIECES: PieceSizes = { first: 600, min: 200, max: 40_000, ms: 8 };

/** What the finished parse leaves for later edits. */
export interface ParseOutcome {
  parsed: ParsedDocument;
  references: Record<string, unknown> | undefined;
  slugs: SlugEntry[];
  hasToc: boolean;
  /** Blocks per key prefix, when known. */
  prefixes?: BlockCounts;
}

/**
 * A parse of `source` in progress. `run` parses on for a while; `partial`
 * answers the blocks so far; `edit` moves the job to a new text, keeping the
 * blocks the change cannot have touched.
 */
export class ParseJob {
  source: string;
  readonly reading: ReadingSettings;
  private lines: string[];
  /** The first line not yet parsed; a block starts there in the whole parse. */
  private at = 0;
  private blocks: Block[] = [];
  private headings: HeadingEntry[] = [];
  private links: LinkEntry[] = [];
  private images: ImageEntry[] = [];
  private slugs: SlugEntry[] = [];
  /** Every heading so far as a table of contents lists it. */
  private toc: (TocEntry & { line: number })[] = [];
  private slugSet = new SlugSet();
  /** Blocks keyed so far per key prefix: the key maker's counters. */
  private prefixes: BlockCounts = new ShardedMap<number>();
  private keyFor: KeyMaker = keyMaker(this.prefixes);
  private covered: Uint8Array;
  /** Lines of the next piece. */
  private pieceLines: number;
  private outcome: ParseOutcome | null = null;
  /** Whether the text was looked over for what the pieces cannot stand for (after the first screen). */
  private screened = false;
  /** The text's link references as found before the pieces (null: none), which every piece is parsed with. */
  private references: References | null = null;
  /** Whether a piece parsed before that look met a definition. */
  private referenceBeforeLook = false;
  private snapshot: ParsedDocument | null = null;
  /** The footnotes of the pieces so far, for a text that may define some (null: none; undefined: not looked yet). */
  private notes: PieceFootnotes | null | undefined = undefined;
  private closeOf: string | null = null;
  private closeLine = -1;

  constructor(
    source: string,
    reading: ReadingSettings,
    private readonly whole: (source: string, reading: ReadingSettings) => ParseOutcome,
    private readonly sizes: PieceSizes = PIECES,
  ) {
    this.source = source;
    this.reading = reading;
    this.lines = splitLines(source);
    this.covered = new Uint8Array(this.lines.length);
    this.pieceLines = sizes.first;
  }

  get done(): boolean {
    return this.outcome !== null;
  }

  /** The finished parse, once `done`. */
  result(): ParseOutcome | null {
    return this.outcome;
  }

  /** The blocks parsed so far, over all the lines of the text; the same object until more are parsed. */
  partial(): ParsedDocument {
    if (this.snapshot && this.snapshot.blocks.length === this.blocks.length && this.snapshot.lines === this.lines) return this.snapshot;
    const headings = this.headings.slice();
    this.snapshot = {
      lines: this.lines,
      blocks: this.blocks.slice(),
      headings,
      links: this.links.slice(),
      images: this.images.slice(),
      title: titleOf(headings),
    };
    return this.snapshot;
  }

  /** Parses pieces until `ms` milliseconds have passed (at least one piece); true once done. */
  run(ms: number): boolean {
    const until = performance.now() + ms;
    while (!this.outcome) {
      this.piece();
      if (performance.now() >= until) break;
    }
    return this.outcome !== null;
  }

  /** Parses until the blocks reach `line` or the job is done. */
  runTo(line: number): void {
    while (!this.outcome && this.at < line) this.piece();
  }

  /** The line of the text's last <details> close, found once per text. */
  private lastClose(): number {
    if (this.closeOf !== this.source) {
      this.closeOf = this.source;
      this.closeLine = lastCloseLine(this.source, this.lines);
    }
    return this.closeLine;
  }

  private finishWhole(): void {
    this.outcome = this.whole(this.source, this.reading);
  }

  private piece(): void {
    if (this.outcome) return;
    if (this.at > 0 && !this.screened) {
      // A step of its own: the searches run over the whole text.
      this.screened = true;
      if (needsWhole(this.source, this.reading)) return this.finishWhole();
      const references = referencesOf(this.source, this.lines);
      if (!sameReferences(references, this.references)) {
        // Blocks parsed so far may use a reference defined further on.
        this.references = references;
        this.keep(0, 0);
      }
      return;
    }
    const lines = this.lines;
    const end = Math.min(lines.length, this.at + this.pieceLines);
    // A blank line before a piece that does not start the text: front matter
    // stands only on the text's first line.
    const pad = this.at > 0 ? 1 : 0;
    const base = this.at - pad;
    const text = (pad ? "\n" : "") + lines.slice(this.at, end).join("\n");
    const started = performance.now();
    // The labels a footnote may have are looked for with the first piece: its
    // references must resolve as in the whole parse from the first screen on.
    if (this.notes === undefined) this.notes = this.source.includes("[^") ? new PieceFootnotes(this.source) : null;
    const env: RenderEnv & { references?: References } = { reading: this.reading };
    if (this.references) env.references = Object.create(this.references) as References;
    if (this.notes) env.footnotes = this.notes.env();
    const tokens = parseMarkdown(text, env);
    // A reference not found beforehand (its own key; before the text is
    // looked over, that look finds it) or an inline note: the whole text at once.
    const ownReference = env.references !== undefined && Object.keys(env.references).length > 0;
    if (ownReference && !this.screened) this.referenceBeforeLook = true;
    const newReference = this.screened && ownReference;
    const inlineNote = env.footnotes !== undefined && (this.notes ? PieceFootnotes.inlineNote(env.footnotes) : true);
    if (newReference || inlineNote) return this.finishWhole();

    let keep = tokens.length;
    let next = end;
    if (end < lines.length) {
      const cut = lastCut(tokens, base, Math.min(end, base + openFormulaLine(text)), this.at, this.lastClose());
      if (cut === null) {
        // One block runs on past the piece: a longer piece takes it whole.
        this.pieceLines = Math.min(lines.length, Math.max(this.pieceLines, this.sizes.min) * 2);
        return;
      }
      keep = cut.token;
      next = cut.line;
    }
    const kept = tokens.slice(0, keep);
    this.notes?.take(kept);
    for (const { token, entry, text } of headingSlugs(kept, base)) {
      entry.slug = this.slugSet.take(entry.base);
      token.attrSet("id", entry.slug);
      this.slugs.push(entry);
      this.toc.push({ line: entry.line, level: Number(token.tag.slice(1)), slug: entry.slug, text });
    }
    const made = blocksOfTokens(kept, env, lines, base, this.covered, this.keyFor);
    for (const b of made.blocks) this.blocks.push(b);
    for (const h of made.headings) this.headings.push(h);
    for (const l of made.links) this.links.push(l);
    for (const i of made.images) this.images.push(i);
    this.at = next;

    if (this.at >= lines.length) return this.finish();
    const took = Math.max(1, performance.now() - started);
    // At most twice the piece just parsed: one piece that happened to go fast
    // on a busy machine must not size the next for many times the time.
    const fit = Math.min(Math.round(((end - base) * this.sizes.ms) / took), (end - base) * 2);
    this.pieceLines = Math.max(this.sizes.min, Math.min(this.sizes.max, fit));
  }

  private finish(): void {
    const blocks = this.blocks;
    const defs = definitionBlocks(this.lines, this.covered, this.keyFor);
    // The definitions the pieces met must be the ones every piece was parsed
    // with. Those inside other blocks claim no lines of their own; a line
    // that might be one, inside a block, leaves the answer to a whole parse.
    const defined = definedIn(defs.map((d) => this.lines.slice(d.start, d.end).join("\n")));
    const any = defined !== null || this.references !== null || this.referenceBeforeLook;
    if (!sameReferences(defined, this.references) || (any && this.lines.some((l, i) => this.covered[i] && l.includes("]:")))) {
      return this.finishWhole();
    }
    if (this.notes && !this.notes.exact()) return this.finishWhole();
    if (defs.length > 0) {
      for (const d of defs) blocks.push(d);
      blocks.sort((a, b) => a.start - b.start);
    }
    const list = this.notes?.listTokens();
    if (list) {
      // It stands after every block, on no line, as in the whole parse.
      const env: RenderEnv = { reading: this.reading };
      for (const b of blocksOfTokens(list, env, this.lines, 0, this.covered, this.keyFor).blocks) blocks.push(b);
    }
    const hasToc = this.drawContents();
    const parsed: ParsedDocument = {
      lines: this.lines,
      blocks,
      headings: this.headings,
      links: this.links,
      images: this.images,
      title: titleOf(this.headings),
    };
    const references = this.references ?? undefined;
    this.outcome = { parsed, references, slugs: this.slugs, hasToc, prefixes: this.prefixes };
  }

  /**
   * Draws every table of contents again with all the text's headings (a
   * piece knew only those before it), and keys it by what it now shows.
   * Answers whether there is one.
   */
  private drawContents(): boolean {
    const blocks = this.blocks;
    let found = false;
    for (let i = 0; i < blocks.length; i++) {
      const b = blocks[i];
      if (b.kind !== "toc") continue;
      found = true;
      const old = prefixOf(b.key);
      const left = (this.prefixes.get(old) ?? 1) - 1;
      if (left > 0) this.prefixes.set(old, left);
      else this.prefixes.delete(old);
    }
    if (!found) return false;
    // Every heading written out: only for a text that shows them.
    const html = tocListHtml(this.toc.map(({ level, slug, text }) => ({ level, slug, text })));
    for (let i = 0; i < blocks.length; i++) {
      const b = blocks[i];
      if (b.kind === "toc") blocks[i] = { ...b, html, key: this.keyFor("toc", blockHash(this.lines, b.start, b.end, html)) };
    }
    return true;
  }

  /**
   * Moves an unfinished job to `source`: blocks the change cannot have
   * touched stay, the rest is parsed again. Answers the first changed line
   * (null: no change).
   */
  edit(source: string): number | null {
    if (this.outcome) throw new Error("edit of a finished parse");
    if (source === this.source) return null;
    const change = lineChange(this.source, this.lines, source);
    const { lines } = change;
    const p = formulaStart(this.lines, change.start, change.oldEnd, change.middle);
    // Whether a block ends can hang on the line after the next block's
    // first, so the blocks kept all start two lines above the change.
    let at = this.at;
    let count = this.blocks.length;
    if (at >= p - 1) {
      let lo = 0;
      let hi = this.blocks.length;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (this.blocks[mid].start < p - 1) lo = mid + 1;
        else hi = mid;
      }
      count = Math.max(0, lo - 1);
      at = count < this.blocks.length ? this.blocks[count].start : at;
      if (count === 0) at = 0;
    }
    // Footnotes are numbered from the text's start: a text with any starts again.
    if (this.notes || source.includes("[^")) {
      count = 0;
      at = 0;
    }
    this.source = source;
    this.lines = lines;
    this.screened = false;
    this.keep(count, at);
    return p;
  }

  /** Keeps the first `count` blocks, which end before line `at`, and parses on from there. */
  private keep(count: number, at: number): void {
    this.snapshot = null;
    // Notes are numbered from the text's start, so only a start over keeps them right.
    if (at === 0) this.notes = undefined;
    const covered = new Uint8Array(this.lines.length);
    covered.set(this.covered.subarray(0, Math.min(at, this.covered.length, covered.length)));
    this.covered = covered;
    if (count < this.blocks.length) {
      this.blocks.length = count;
      const before = <T extends { line: number }>(xs: T[]) => {
        let n = xs.length;
        while (n > 0 && xs[n - 1].line >= at) n--;
        xs.length = n;
      };
      before(this.headings);
      before(this.links);
      before(this.images);
      before(this.slugs);
      before(this.toc);
      this.slugSet = new SlugSet(this.slugs.map((s) => s.slug));
      this.prefixes = prefixCounts(this.blocks);
      this.keyFor = keyMaker(this.prefixes);
    }
    this.at = at;
  }
}

type References = Record<string, unknown>;

/** The link references that texts define, the first definition of a label winning, as a parse finds them. */
function definedIn(texts: Iterable<string>): References | null {
  let found: References | null = null;
  for (const text of texts) {
    const env: RenderEnv & { references?: References } = {};
    parseMarkdown(text, env);
    for (const [label, value] of Object.entries(env.references ?? {})) {
      found ??= {};
      if (!(label in found)) found[label] = value;
    }
  }
  return found;
}

/**
 * The link references of a whole text, found without parsing it all: each
 * stretch between blank lines that holds a line like a definition is parsed
 * alone. A definition that the whole parse reads otherwise (in a fence, say)
 * makes these differ from what the pieces meet, which `finish` catches.
 */
function referencesOf(source: string, lines: readonly string[]): References | null {
  const starts: number[] = [];
  DEFINITION_LINE.lastIndex = 0;
  let line = 0;
  let offset = 0;
  for (let m = DEFINITION_LINE.exec(source); m; m = DEFINITION_LINE.exec(source)) {
    while (offset + lines[line].length < m.index) offset += lines[line++].length + 1;
    if (starts.length === 0 || starts[starts.length - 1] !== line) starts.push(line);
  }
  const stretches: string[] = [];
  let done = 0;
  for (const at of starts) {
    if (at < done) continue;
    let from = at;
    while (from > done && !isBlankLine(lines[from - 1])) from--;
    let to = at + 1;
    while (to < lines.length && !isBlankLine(lines[to])) to++;
    stretches.push(lines.slice(from, to).join("\n"));
    done = to;
  }
  return definedIn(stretches);
}

function sameReferences(a: References | null, b: References | null): boolean {
  const ka = Object.keys(a ?? {});
  if (ka.length !== Object.keys(b ?? {}).length) return false;
  return ka.every((k) => b !== null && k in b && JSON.stringify(a![k]) === JSON.stringify(b[k]));
}

const MARKERS = ["$", "\\[", "\\]"];

/**
 * Where a change of lines [start, oldEnd) of `lines` into `middle` may start
 * to change the parse: `start`, or, when it adds or takes a formula marker,
 * the formula opened above it that reaches into it ("$$" runs to the next
 * "$", "\\[" to the next "\\]").
 */
function formulaStart(lines: readonly string[], start: number, oldEnd: number, middle: readonly string[]): number {
  const marked = (l: string) => MARKERS.some((m) => l.includes(m));
  if (!middle.some(marked) && !lines.slice(start, oldEnd).some(marked)) return start;
  let at = start;
  for (let l = start - 1; l >= 0; l--) {
    if (lines[l].includes("$")) {
      at = Math.min(at, l);
      break;
    }
  }
  for (let l = start - 1; l >= 0; l--) {
    const line = lines[l];
    const close = line.lastIndexOf("\\]");
    if (line.lastIndexOf("\\[") > close) at = Math.min(at, l);
    if (close >= 0) break;
  }
  return at;
}

/**
 * The line of a piece's text from which a display formula may be open past
 * its end, or Infinity. A formula opened by "$$" runs at most to the next
 * "$" (the content holds none), so only a "$$" that ends the piece's last
 * "$" can look past it; one opened by "\\[" runs to the next "\\]", so any
 * "\\[" after the last "\\]" can.
 */
function openFormulaLine(text: string): number {
  let at = Infinity;
  const dollar = text.lastIndexOf("$");
  if (dollar > 0 && text.charCodeAt(dollar - 1) === 0x24) at = dollar - 1;
  const close = text.lastIndexOf("\\]");
  const open = text.indexOf("\\[", close < 0 ? 0 : close + 2);
  if (open >= 0) at = Math.min(at, open);
  if (at === Infinity) return at;
  let line = 0;
  for (let i = text.indexOf("\n"); i !== -1 && i < at; i = text.indexOf("\n", i + 1)) line++;
  return line;
}

/**
 * The token index and line of the last top-level block start in a piece's
 * tokens after `from` with `LOOKAHEAD` lines of the piece after it, outside
 * any <details> box that a close on a line up to `lastClose` may end;
 * null when there is none.
 */
function lastCut(
  tokens: readonly Token[],
  base: number,
  end: number,
  from: number,
  lastClose: number,
): { token: number; line: number } | null {
  let cut: { token: number; line: number } | null = null;
  for (const g of topLevelGroups(tokens)) {
    const first = tokens[g.first];
    if (!first.map) return cut;
    const line = first.map[0] + base;
    if (line + LOOKAHEAD > end) break;
    if (line > from) cut = { token: g.first, line };
    // A box not closed in the piece may close past it and take in every
    // block after; one with no close below it in the text stays open.
    if (g.open && lastClose > line) break;
  }
  return cut;
}

/** The line of the last "</details" in a text (any letter case), or -1. */
function lastCloseLine(source: string, lines: readonly string[]): number {
  const at = source.toLowerCase().lastIndexOf("</details");
  if (at < 0) return -1;
  let line = lines.length - 1;
  let offset = source.length - lines[line].length;
  while (offset > at) offset -= lines[--line].length + 1;
  return line;
}
