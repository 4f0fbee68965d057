// The block model: a document split into top-level blocks, each with its
// source line range, its own HTML and a key that stays stable while the
// block's lines and HTML stay the same. Pure: no state between calls.
import type { Token } from "markdown-it";
import { diagramSource } from "./diagrams";
import { envSettings, fenceLanguage, inlinePlainText, markdownEngine, parseMarkdown, renderTokens, type RenderEnv } from "./engine";
import { replaceLines as replaceSourceLines } from "./lines";
import { ShardedMap } from "./sharded-map";

export type BlockKind =
  | "heading"
  | "paragraph"
  | "list"
  | "table"
  | "code"
  | "quote"
  | "html"
  | "rule"
  | "frontmatter"
  | "math"
  | "footnotes"
  | "toc"
  | "diagram"
  | "definitions"
  | "other";

export interface Block {
  key: string;
  kind: BlockKind;
  /** First source line, 0-based. */
  start: number;
  /** The line after the block's last line; trailing blank lines are excluded. */
  end: number;
  /** The engine's HTML, not yet sanitised. */
  html: string;
  /**
   * Set when the block carries the document's own raw HTML, which may leave
   * elements open; the engine's markup alone is always balanced.
   */
  raw?: true;
  /** Headings only. */
  level?: number;
  /** Headings only: plain text. */
  text?: string;
}

export interface HeadingEntry {
  key: string;
  level: number;
  text: string;
  line: number;
}

export interface LinkEntry {
  href: string;
  text: string;
  line: number;
}

export interface ImageEntry {
  src: string;
  alt: string;
  line: number;
}

export interface ParsedDocument {
  lines: string[];
  blocks: Block[];
  headings: HeadingEntry[];
  links: LinkEntry[];
  images: ImageEntry[];
  title: string | null;
}

/** Block kind per first token type; fences are decided separately. */
export const blockKinds: Readonly<Record<string, BlockKind>> = Object.freeze({
  heading_open: "heading",
  paragraph_open: "paragraph",
  bullet_list_open: "list",
  ordered_list_open: "list",
  table_open: "table",
  code_block: "code",
  blockquote_open: "quote",
  html_block: "html",
  hr: "rule",
  front_matter: "frontmatter",
  math_block: "math",
  math_block_eqno: "math",
  footnote_block_open: "footnotes",
  toc: "toc",
});

function kindOf(token: Token, env: RenderEnv): BlockKind {
  if (token.type === "fence") {
    const language = fenceLanguage(token.info);
    if (language === "math") return "math";
    if (envSettings(env).diagrams && diagramSource(language, "") !== null) return "diagram";
    return "code";
  }
  return Object.prototype.hasOwnProperty.call(blockKinds, token.type) ? blockKinds[token.type] : "other";
}

const DJB2_START = 5381;

// One step of djb2 over a piece of text: hashing pieces in turn equals hashing
// their concatenation, without building it.
function djb2Update(h: number, text: string): number {
  for (let i = 0; i < text.length; i++) h = (Math.imul(h, 33) + text.charCodeAt(i)) | 0;
  return h;
}

function base36(h: number): string {
  return (h >>> 0).toString(36);
}

/** djb2 over UTF-16 code units, as an unsigned base-36 number. */
export function djb2(text: string): string {
  return base36(djb2Update(DJB2_START, text));
}

/** djb2 of lines [start, end) joined with "\n", then a NUL, then the HTML. */
export function blockHash(lines: readonly string[], start: number, end: number, html: string): string {
  let h = DJB2_START;
  for (let line = start; line < end; line++) {
    if (line > start) h = (Math.imul(h, 33) + 10) | 0;
    h = djb2Update(h, lines[line]);
  }
  h = Math.imul(h, 33) | 0; // the NUL separator
  return base36(djb2Update(h, html));
}

const NON_BLANK = /\S/;

function isBlank(line: string): boolean {
  return !NON_BLANK.test(line);
}

const escapeHtml = markdownEngine.utils.escapeHtml;

/** The index of the last token of the top-level group that starts at `at`. */
function groupEnd(tokens: readonly Token[], at: number): number {
  let last = at;
  if (tokens[at].nesting === 1) {
    let depth = 1;
    while (depth > 0 && last + 1 < tokens.length) {
      last++;
      depth += tokens[last].nesting;
    }
  }
  return last;
}

function detailsBalance(html: string): number {
  return (html.match(/<details[\s>]/gi)?.length ?? 0) - (html.match(/<\/details\s*>/gi)?.length ?? 0);
}

/** Whether a top-level token opens a <details> box. */
function opensDetails(token: Token): boolean {
  return token.type === "html_block" && /^\s*<details[\s>]/i.test(token.content);
}

/** One top-level block's tokens [first, last]; `open`: a <details> box that these tokens do not close. */
export interface TokenGroup {
  first: number;
  last: number;
  open: boolean;
}

/**
 * The top-level blocks of a token list, in order. A <details> element whose
 * body holds blank lines (a list, paragraphs) is cut by the Markdown parser
 * into several blocks; it is one block here, so its content renders inside
 * the box. Unclosed, it stays as parsed.
 *
 * The box closes at the first later group after which the running count of
 * <details> openings less closings falls back to where it stood before the
 * opener. The lowest count of each suffix is known beforehand, so a box that
 * never closes is told at once instead of by a walk to the end of the text,
 * and the walk of one that closes is taken over by the groups it swallows:
 * linear in the tokens however many boxes stay open.
 */
export function* topLevelGroups(tokens: readonly Token[]): Generator<TokenGroup> {
  const firsts: number[] = [];
  const lasts: number[] = [];
  for (let i = 0; i < tokens.length; i = lasts[lasts.length - 1] + 1) {
    firsts.push(i);
    lasts.push(groupEnd(tokens, i));
  }
  const n = firsts.length;
  // running[g]: openings less closings up to and including group g; lowest[g]: the least of running[g…].
  const running = new Float64Array(n);
  let sum = 0;
  for (let g = 0; g < n; g++) {
    const first = tokens[firsts[g]];
    if (first.type === "html_block") sum += detailsBalance(first.content);
    running[g] = sum;
  }
  const lowest = new Float64Array(n + 1).fill(Infinity);
  for (let g = n - 1; g >= 0; g--) lowest[g] = Math.min(running[g], lowest[g + 1]);

  let g = 0;
  while (g < n) {
    const first = tokens[firsts[g]];
    const before = g > 0 ? running[g - 1] : 0;
    if (running[g] > before && opensDetails(first)) {
      if (lowest[g + 1] > before) {
        yield { first: firsts[g], last: lasts[g], open: true };
        g++;
        continue;
      }
      let close = g + 1;
      while (running[close] > before) close++;
      yield { first: firsts[g], last: lasts[close], open: false };
      g = close + 1;
      continue;
    }
    yield { first: firsts[g], last: lasts[g], open: false };
    g++;
  }
}

/** Blocks made from one token list, in token order, before the definitions pass. */
export interface TokenBlocks {
  blocks: Block[];
  headings: HeadingEntry[];
  links: LinkEntry[];
  images: ImageEntry[];
}

export type KeyMaker = (kind: BlockKind, hash: string) => string;

/** Blocks counted per key prefix (a long draft has nearly one prefix per block). */
export type BlockCounts = ShardedMap<number>;

/**
 * Key maker with one counter per prefix: the count of earlier equal prefixes
 * (`counts`: blocks already keyed before these, per prefix; taken over).
 */
export function keyMaker(counts: BlockCounts = new ShardedMap<number>()): KeyMaker {
  return (kind, hash) => {
    const prefix = `${kind}-${hash}`;
    const n = counts.get(prefix) ?? 0;
    counts.set(prefix, n + 1);
    return `${prefix}-${n}`;
  };
}

/**
 * Walks a top-level token list into blocks. Token line ranges are relative
 * to `base` in `lines` (a parse of part of a document); `covered` marks the
 * lines the blocks claim.
 */
export function blocksOfTokens(
  tokens: Token[],
  env: RenderEnv,
  lines: readonly string[],
  base: number,
  covered: Uint8Array,
  keyFor: KeyMaker,
): TokenBlocks {
  const blocks: Block[] = [];
  const headings: HeadingEntry[] = [];
  const links: LinkEntry[] = [];
  const images: ImageEntry[] = [];

  for (const group of topLevelGroups(tokens)) {
    const first = tokens[group.first];
    const slice = tokens.slice(group.first, group.last + 1);

    const kind = kindOf(first, env);
    const html = renderTokens(slice, env);
    const raw = holdsRawHtml(slice);

    if (!first.map) {
      const block: Block = { key: keyFor(kind, djb2(html)), kind, start: lines.length, end: lines.length, html };
      if (raw) block.raw = true;
      blocks.push(block);
      continue;
    }

    const start = first.map[0] + base;
    let end = first.map[1];
    for (const token of slice) if (token.map && token.map[1] > end) end = token.map[1];
    end = Math.min(end + base, lines.length);
    while (end > start + 1 && isBlank(lines[end - 1])) end--;
    covered.fill(1, start, Math.max(start, end));

    const key = keyFor(kind, blockHash(lines, start, end, html));
    const block: Block = { key, kind, start, end, html };
    if (raw) block.raw = true;

    // Body cells of a table carry no line range of their own; their row does.
    let nearest = start;
    for (const token of slice) {
      if (token.map) nearest = token.map[0] + base;
      if (token.type === "inline") collectInline(token, nearest, links, images);
    }

    if (kind === "heading") {
      const level = Number(first.tag.slice(1)) || 1;
      const inline = slice[1];
      const text = inline && inline.type === "inline" ? inlinePlainText(inline.children) : "";
      block.level = level;
      block.text = text;
      headings.push({ key, level, text, line: start });
    }
    blocks.push(block);
  }
  return { blocks, headings, links, images };
}

/** Whether tokens hold HTML written in the document (the task boxes the engine adds are its own). */
function holdsRawHtml(tokens: readonly Token[]): boolean {
  for (const t of tokens) {
    if (t.type === "html_block") return true;
    if (t.type !== "inline" || !t.children) continue;
    for (const c of t.children) if (c.type === "html_inline" && !(c.meta as { taskBox?: boolean } | null)?.taskBox) return true;
  }
  return false;
}

export function isBlankLine(line: string): boolean {
  return isBlank(line);
}

/** The text of the first level-1 heading, else of the first heading, else null. */
export function titleOf(headings: readonly HeadingEntry[]): string | null {
  return (headings.find((h) => h.level === 1) ?? headings[0])?.text ?? null;
}

export function parseDocument(source: string, env: RenderEnv = {}): ParsedDocument {
  return parseDocumentWithTokens(source, env).parsed;
}

/** `parseDocument`, also answering the engine's top-level token list. */
export function parseDocumentWithTokens(source: string, env: RenderEnv = {}): { parsed: ParsedDocument; tokens: Token[] } {
  const lines = source.split("\n");
  const tokens = parseMarkdown(source, env);
  const covered = new Uint8Array(lines.length);
  const keyFor = keyMaker();
  const { blocks, headings, links, images } = blocksOfTokens(tokens, env, lines, 0, covered, keyFor);

  for (const d of definitionBlocks(lines, covered, keyFor)) blocks.push(d);

  // Array.prototype.sort is stable, so equal starts keep the order they were made in.
  blocks.sort((a, b) => a.start - b.start);

  return { parsed: { lines, blocks, headings, links, images, title: titleOf(headings) }, tokens };
}

/**
 * Lines no token claims (reference and footnote definitions) as blocks of
 * their own, so line-wise editing around them never drops them.
 */
export function definitionBlocks(lines: readonly string[], covered: Uint8Array, keyFor: KeyMaker): Block[] {
  const blocks: Block[] = [];
  let line = 0;
  while (line < lines.length) {
    if (covered[line] || isBlank(lines[line])) {
      line++;
      continue;
    }
    const start = line;
    let end = line + 1;
    let scan = line + 1;
    while (scan < lines.length && !covered[scan]) {
      if (!isBlank(lines[scan])) end = scan + 1;
      scan++;
    }
    const text = lines.slice(start, end).join("\n");
    blocks.push({
      key: keyFor("definitions", djb2(text)),
      kind: "definitions",
      start,
      end,
      html: `<pre class="md-defs"><code>${escapeHtml(text)}</code></pre>\n`,
    });
    line = end;
  }

  return blocks;
}

function collectInline(inline: Token, line: number, links: LinkEntry[], images: ImageEntry[]): void {
  const children = inline.children ?? [];
  const open: Array<{ href: string; from: number }> = [];
  for (let i = 0; i < children.length; i++) {
    const child = children[i];
    if (child.type === "link_open") {
      open.push({ href: child.attrGet("href") ?? "", from: i + 1 });
    } else if (child.type === "link_close") {
      const link = open.pop();
      if (link) links.push({ href: link.href, text: inlinePlainText(children.slice(link.from, i)), line });
    } else if (child.type === "image") {
      images.push({ src: child.attrGet("src") ?? "", alt: child.content, line });
    }
  }
}

/** The source with lines [start, end) replaced by the lines of `text` (empty text deletes). */
export function replaceLines(source: string, start: number, end: number, text: string): string {
  return replaceSourceLines(source, start, end, text);
}
