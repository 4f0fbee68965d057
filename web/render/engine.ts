// The page's one Markdown engine: markdown-it with footnotes, front matter,
// task lists and TeX math, plus this program's own block rules (table of
// contents, loose headings, callouts), the `document` pass (heading slugs,
// task states, equation numbers) and renderers. Preferences are applied per
// call by `prepareEnv`, never by rebuilding the engine.
import MarkdownIt from "markdown-it";
import type { Options, StateBlock, StateCore, Token } from "markdown-it";
import type Renderer from "markdown-it/lib/renderer.mjs";
import footnote from "markdown-it-footnote";
import frontMatter from "markdown-it-front-matter";
import katex from "katex";
import hljs from "highlight.js/lib/common";
import { envSettings, registerInlineRules } from "./inline-rules";
import { getSettings, type ReadingSettings } from "./reading";
import { diagramMark, diagramSource, randomMark } from "./diagrams";
import { appendFootnoteList, footnoteTail, type FootnoteEnv } from "./footnote-tail";
import { useLinearFootnoteRules } from "./footnote-rules";
import { useMath } from "./math-rules";
import { useTaskLists } from "./task-lists";

export { envSettings };

export interface TocEntry {
  level: number;
  slug: string;
  text: string;
}


/** The per-call environment of one parse or render. */
export interface RenderEnv {
  reading?: ReadingSettings;
  exporting?: boolean;
  /** "mathml" renders formulas as MathML only; anything else renders HTML. */
  math?: string;
  toc?: TocEntry[];
  footnotes?: FootnoteEnv;
}

export type CalloutTone = "info" | "ok" | "magic" | "warn" | "danger";

export interface CalloutType {
  tone: CalloutTone;
  title: string;
}

export const calloutTypes: Readonly<Record<string, CalloutType>> = Object.freeze({
  note: { tone: "info", title: "Note" },
  info: { tone: "info", title: "Info" },
  tip: { tone: "ok", title: "Tip" },
  success: { tone: "ok", title: "Success" },
  important: { tone: "magic", title: "Important" },
  warning: { tone: "warn", title: "Warning" },
  caution: { tone: "danger", title: "Caution" },
  danger: { tone: "danger", title: "Danger" },
});

/** "[!type]" at the start of a quote's first line, then the optional title. */
export const calloutMarker = /^\[!([A-Za-z]+)\][ \t]*([^\n]*)/;
/** A table-of-contents line (after its indentation). */
export const tocMarkerPattern = /^(?:\[toc\]|\[\[_toc_\]\])\s*$/i;
/** One to six hashes directly followed by text (after the indentation). */
export const looseHeadingPattern = /^(#{1,6})([^#\s].*)$/;

export const markdownEngine = new MarkdownIt({ html: true, linkify: true, breaks: false, typographer: false });
const md = markdownEngine;
const escapeHtml = md.utils.escapeHtml;

type EngineToken = Token;

// ---------------------------------------------------------------------------
// Entry points

/** Fills in the preferences and sets the engine's per-call options. */
export function prepareEnv(env: RenderEnv): RenderEnv {
  if (!env.reading) env.reading = getSettings();
  const reading = env.reading;
  md.options.linkify = Boolean(reading.autoLinks);
  md.options.typographer = reading.smart === "render" && Boolean(reading.smartQuotes);
  md.options.breaks = Boolean(env.exporting ? reading.exportPreserveLineBreaks : reading.preserveLineBreaks);
  return env;
}

export function parseMarkdown(text: string, env: RenderEnv = {}): EngineToken[] {
  prepareEnv(env);
  return md.parse(text, env);
}

export function renderInlineMarkdown(text: string, env: RenderEnv = {}): string {
  prepareEnv(env);
  return md.renderInline(text, env);
}

/** Renders a token list (for instance one block's tokens) with the current options. */
export function renderTokens(tokens: EngineToken[], env: RenderEnv): string {
  return md.renderer.render(tokens, md.options as Options, env);
}

/** The footnote list block's tokens for notes `list`, each with its definition's body by label. */
export function footnoteListTokens(list: NonNullable<FootnoteEnv["list"]>, bodies: ReadonlyMap<string, EngineToken[]>): EngineToken[] {
  const out: EngineToken[] = [];
  appendFootnoteList(out, list, bodies, new md.core.State("", md, {}).Token);
  return out;
}

/** Table-of-contents HTML of a whole text's headings. */
export function tocHtml(text: string): string {
  const env: RenderEnv = {};
  parseMarkdown(text, env);
  return tocListHtml(env.toc ?? []);
}

export function fenceLanguage(info: string): string {
  const first = md.utils.unescapeAll(info).trim().split(/\s+/)[0] ?? "";
  return first.toLowerCase();
}

const PLAIN_TYPES = new Set(["text", "text_special", "code_inline", "image", "emoji", "math_inline", "math_inline_double"]);

/** Plain text of inline tokens: texts, code, alt texts, emoji and formulas; breaks as spaces. */
export function inlinePlainText(tokens: readonly EngineToken[] | null | undefined): string {
  if (!tokens) return "";
  let out = "";
  for (const token of tokens) {
    if (PLAIN_TYPES.has(token.type)) out += token.content;
    else if (token.type === "softbreak" || token.type === "hardbreak") out += " ";
  }
  return out.trim();
}

// Typesetting and highlighting dominate the cost of a parse, and the page
// parses the whole text again after every edit: remember recent results.
const MEMO_LIMIT = 2000;

function memo(): (key: string, make: () => string) => string {
  const store = new Map<string, string>();
  return (key, make) => {
    let value = store.get(key);
    if (value === undefined) {
      value = make();
      if (store.size >= MEMO_LIMIT) store.clear();
      store.set(key, value);
    }
    return value;
  };
}

let texMemo = memo();
let highlightMemo = memo();

/** Forgets remembered formulas and highlighting (benchmarks measure cold parses with it). */
export function clearRenderMemo(): void {
  texMemo = memo();
  highlightMemo = memo();
}

/**
 * Carried by the root of the math the engine typesets (`data-tex`): its layout
 * needs offsets and negative margins that a document's own styles may not use,
 * and only this page's engine knows the mark. Made afresh for every page.
 */
export const texMark = randomMark();

export function renderTex(tex: string, display: boolean, env?: RenderEnv): string {
  const output = env?.math === "mathml" ? "mathml" : "html";
  return texMemo(`${output}${display ? "D" : "I"}${tex}`, () => {
    try {
      const html = katex.renderToString(tex, { displayMode: display, throwOnError: false, strict: "ignore", output });
      return html.replace(/^<span class="/, `<span data-tex="${texMark}" class="`);
    } catch {
      return `<code>${escapeHtml(tex)}</code>`;
    }
  });
}

// ---------------------------------------------------------------------------
// Table of contents

export function tocListHtml(entries: readonly TocEntry[]): string {
  if (entries.length === 0) {
    return '<nav class="md-toc"><p class="md-toc-empty">Table of contents</p></nav>\n';
  }
  const stack: number[] = [];
  let out = "";
  for (const entry of entries) {
    while (stack.length && stack[stack.length - 1] > entry.level) {
      out += "</li></ul>";
      stack.pop();
    }
    if (stack.length && stack[stack.length - 1] === entry.level) {
      out += "</li>";
    } else {
      out += "<ul>";
      stack.push(entry.level);
    }
    out += `<li><a href="#${escapeHtml(entry.slug)}">${escapeHtml(entry.text)}</a>`;
  }
  out += "</li></ul>".repeat(stack.length);
  return `<nav class="md-toc">${out}</nav>\n`;
}

// ---------------------------------------------------------------------------
// Heading slugs and equation numbers

const SLUG_DROP = /[^\p{L}\p{M}\p{N}\p{Pc}\- ]/gu;

export function slugBase(text: string): string {
  const slug = text.trim().toLowerCase().replace(SLUG_DROP, "").replace(/ /g, "-");
  return slug === "" ? "heading" : slug;
}

const NUMBERED_ENVS = "equation|align|gather|alignat";
const ENV_NAME_RE = new RegExp(`\\\\(begin|end)\\{(${NUMBERED_ENVS})\\}`, "g");
const ENV_BEGIN_RE = new RegExp(`\\\\begin\\{(${NUMBERED_ENVS})\\}`, "g");
const TAG_RE = /\\(?:tag|notag|nonumber)(?![A-Za-z])/;
const NOTAG_RE = /\\(?:notag|nonumber)(?![A-Za-z])/g;
const STARRED_RE = /\\begin\{[A-Za-z]+\*\}/;

/** Splits an environment body at depth-0 row breaks ("\\"). */
function splitRows(body: string): string[] {
  const rows: string[] = [];
  let depth = 0;
  let from = 0;
  for (let i = 0; i < body.length; i++) {
    const ch = body[i];
    if (ch === "{") depth++;
    else if (ch === "}") depth--;
    else if (ch === "\\") {
      const next = body[i + 1];
      if (next === "\\" && depth === 0) {
        rows.push(body.slice(from, i));
        from = i + 2;
      } else if (body.startsWith("begin", i + 1)) {
        depth++;
      } else if (body.startsWith("end", i + 1)) {
        depth--;
      }
      i++; // the character after a backslash never counts
    }
  }
  rows.push(body.slice(from));
  return rows;
}

/** Adds equation numbers to TeX according to the numbering mode; `next` yields 1, 2, 3… */
export function numberEquations(tex: string, mode: string, next: () => number): string {
  if (mode === "none") {
    return tex.replace(ENV_NAME_RE, (_m, which: string, name: string) => `\\${which}{${name}*}`);
  }
  let rewritten = 0;
  let out = "";
  let pos = 0;
  ENV_BEGIN_RE.lastIndex = 0;
  for (let m = ENV_BEGIN_RE.exec(tex); m; m = ENV_BEGIN_RE.exec(tex)) {
    const name = m[1];
    let bodyStart = m.index + m[0].length;
    let arg = "";
    const argMatch = /^\{[^{}]*\}/.exec(tex.slice(bodyStart));
    if (argMatch) {
      arg = argMatch[0];
      bodyStart += arg.length;
    }
    const endTag = `\\end{${name}}`;
    const endAt = tex.indexOf(endTag, bodyStart);
    if (endAt < 0) break;
    const rows = splitRows(tex.slice(bodyStart, endAt)).map((row) => {
      const tagged = TAG_RE.test(row);
      const cleaned = row.replace(NOTAG_RE, "");
      return row.trim() !== "" && !tagged ? `${cleaned} \\tag{${next()}}` : cleaned;
    });
    out += tex.slice(pos, m.index) + `\\begin{${name}*}${arg}${rows.join("\\\\")}\\end{${name}*}`;
    pos = endAt + endTag.length;
    ENV_BEGIN_RE.lastIndex = pos;
    rewritten++;
  }
  out += tex.slice(pos);
  if (rewritten > 0 || mode === "ams" || TAG_RE.test(tex) || STARRED_RE.test(tex)) {
    return out.replace(NOTAG_RE, "");
  }
  return `${tex} \\tag{${next()}}`;
}

function addClass(token: EngineToken, name: string): void {
  token.attrJoin("class", name);
}

/** The `document` pass: slugs and table of contents, task states, first-line indent, equation numbers. */
function documentRule(state: StateCore): void {
  const env = state.env as RenderEnv;
  const settings = envSettings(env);
  const used = new Set<string>();
  // Per base, the suffix to try first: every smaller one is already taken,
  // so many identical headings cost no more than different ones.
  const nextSuffix = new Map<string, number>();
  const toc: TocEntry[] = [];
  let counter = 0;
  const next = () => ++counter;
  const mode = String(settings.mathNumbering);

  const tokens = state.tokens;
  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i];
    switch (token.type) {
      case "heading_open": {
        const inline = tokens[i + 1];
        if (!inline || inline.type !== "inline") break;
        const text = inlinePlainText(inline.children);
        const base = slugBase(text);
        let slug = base;
        if (used.has(slug)) {
          let n = nextSuffix.get(base) ?? 1;
          while (used.has(`${base}-${n}`)) n++;
          nextSuffix.set(base, n + 1);
          slug = `${base}-${n}`;
        }
        used.add(slug);
        token.attrSet("id", slug);
        toc.push({ level: Number(token.tag.slice(1)), slug, text });
        break;
      }
      case "list_item_open": {
        const cls = token.attrGet("class");
        if (cls && cls.includes("task-list-item")) {
          const first = tokens[i + 2]?.children?.[0];
          const done = first?.type === "html_inline" && first.content.includes("checked");
          addClass(token, done ? "task-list-done" : "task-list-not-done");
        }
        break;
      }
      case "paragraph_open":
        if (token.level === 0 && settings.indentFirstLine) addClass(token, "md-indent");
        break;
      case "math_block":
        token.content = numberEquations(token.content, mode, next);
        break;
      case "fence":
        if (fenceLanguage(token.info) === "math") token.content = numberEquations(token.content, mode, next);
        break;
      case "inline":
        for (const child of token.children ?? []) {
          if (child.type === "math_inline_double") child.content = numberEquations(child.content, mode, next);
        }
        break;
    }
  }
  env.toc = toc;
}

// ---------------------------------------------------------------------------
// Block rules

function tocRule(state: StateBlock, startLine: number, _endLine: number, silent: boolean): boolean {
  if (state.sCount[startLine] - state.blkIndent >= 4) return false;
  const from = state.bMarks[startLine] + state.tShift[startLine];
  if (state.src.charCodeAt(from) !== 0x5b /* [ */) return false;
  const line = state.src.slice(from, state.eMarks[startLine]);
  if (!tocMarkerPattern.test(line)) return false;
  if (silent) return true;
  const token = state.push("toc", "nav", 0);
  token.block = true;
  token.markup = line.trim();
  token.map = [startLine, startLine + 1];
  state.line = startLine + 1;
  return true;
}

function looseHeadingRule(state: StateBlock, startLine: number, _endLine: number, silent: boolean): boolean {
  const from = state.bMarks[startLine] + state.tShift[startLine];
  if (state.src.charCodeAt(from) !== 0x23 /* # */) return false;
  if (envSettings(state.env).strict) return false;
  if (state.sCount[startLine] - state.blkIndent >= 4) return false;
  const line = state.src.slice(from, state.eMarks[startLine]);
  const match = looseHeadingPattern.exec(line);
  if (!match) return false;
  if (silent) return true;
  const hashes = match[1];
  const content = match[2].replace(/[ \t]+#+[ \t]*$/, "").trim();
  const map: [number, number] = [startLine, startLine + 1];

  const open = state.push("heading_open", `h${hashes.length}`, 1);
  open.markup = hashes;
  open.map = map;
  const inline = state.push("inline", "", 0);
  inline.content = content;
  inline.map = map;
  inline.children = [];
  const close = state.push("heading_close", `h${hashes.length}`, -1);
  close.markup = hashes;
  state.line = startLine + 1;
  return true;
}

// ---------------------------------------------------------------------------
// Callouts

function calloutRule(state: StateCore): void {
  const tokens = state.tokens;
  for (let i = 0; i + 2 < tokens.length; i++) {
    const quote = tokens[i];
    if (quote.type !== "blockquote_open") continue;
    if (tokens[i + 1].type !== "paragraph_open" || tokens[i + 2].type !== "inline") continue;
    const inline = tokens[i + 2];
    const match = calloutMarker.exec(inline.content);
    if (!match) continue;
    const type = calloutTypes[match[1].toLowerCase()];
    if (!Object.prototype.hasOwnProperty.call(calloutTypes, match[1].toLowerCase()) || !type) continue;

    addClass(quote, "md-callout");
    quote.attrSet("data-tone", type.tone);
    quote.meta = { ...(quote.meta ?? {}), calloutTitle: match[2].trim() || type.title };

    const children = inline.children ?? [];
    const cut = children.findIndex((t) => t.type === "softbreak" || t.type === "hardbreak");
    inline.children = cut < 0 ? [] : children.slice(cut + 1);
    const lineEnd = inline.content.indexOf("\n");
    inline.content = lineEnd < 0 ? "" : inline.content.slice(lineEnd + 1);
  }
}

/**
 * An ordered list whose last number has two digits or more says how many, so
 * the list's indent leaves its numbers room: a number wider than the indent
 * would hang outside the block, where the block's clip cuts it off.
 */
function listDigitsRule(state: StateCore): void {
  const open: { token: Token; items: number }[] = [];
  for (const token of state.tokens) {
    if (token.type === "ordered_list_open") open.push({ token, items: 0 });
    else if (token.type === "list_item_open") {
      const list = open[open.length - 1];
      if (list && token.level === list.token.level + 1) list.items += 1;
    } else if (token.type === "ordered_list_close") {
      const list = open.pop();
      if (!list) continue;
      const start = Number(list.token.attrGet("start") ?? 1) || 1;
      const digits = String(Math.max(1, start + list.items - 1)).length;
      if (digits > 1) list.token.attrSet("style", `--md-ol-digits:${digits}`);
    }
  }
}

// ---------------------------------------------------------------------------
// Renderers

/** Highlighted (or escaped) code in the page's code block frame, optionally with line numbers. */
export function codeBlockHtml(html: string, language: string, env: RenderEnv): string {
  const settings = envSettings(env);
  const body = html.endsWith("\n") ? html.slice(0, -1) : html;
  const lines = body.split("\n");
  const numbered = Boolean(settings.codeLineNumbers);

  let classes = "md-code";
  if (settings.codeWrap) classes += " md-code-wrap";
  if (numbered) classes += " md-code-numbered";
  let attrs = `class="${classes}"`;
  if (numbered) attrs += ` style="--md-code-digits:${String(lines.length).length}"`;
  if (language) attrs += ` data-lang="${escapeHtml(language)}"`;

  if (!numbered) return `<pre ${attrs}><code class="hljs">${html}</code></pre>\n`;

  const open: string[] = [];
  let inner = "";
  for (const line of lines) {
    const reopened = open.join("");
    const tagRe = /<span\b[^>]*>|<\/span>/g;
    for (let m = tagRe.exec(line); m; m = tagRe.exec(line)) {
      if (m[0] === "</span>") open.pop();
      else open.push(m[0]);
    }
    inner += `<span class="md-code-line">${reopened}${line}${"</span>".repeat(open.length)}\n</span>`;
  }
  return `<pre ${attrs}><code class="hljs">${inner}</code></pre>\n`;
}

function highlightCode(content: string, language: string): string {
  if (!language || !hljs.getLanguage(language)) return escapeHtml(content);
  return highlightMemo(`${language}\n${content}`, () => {
    try {
      return hljs.highlight(content, { language, ignoreIllegals: true }).value;
    } catch {
      return escapeHtml(content);
    }
  });
}

type Rule = NonNullable<Renderer["rules"][string]>;

const renderFence: Rule = (tokens, idx, _options, env) => {
  const token = tokens[idx];
  const renv = env as RenderEnv;
  const language = fenceLanguage(token.info);
  if (envSettings(renv).diagrams) {
    const mermaid = diagramSource(language, token.content);
    if (mermaid !== null) {
      return `<div class="md-mermaid" data-diagram="${diagramMark}"><pre class="md-code"><code>${escapeHtml(mermaid)}</code></pre></div>\n`;
    }
  }
  if (language === "math") {
    return `<div class="md-math">${renderTex(token.content, true, renv)}</div>\n`;
  }
  return codeBlockHtml(highlightCode(token.content, language), language, renv);
};

const renderBlockquoteOpen: Rule = (tokens, idx, options, _env, self) => {
  const token = tokens[idx];
  const head = self.renderToken(tokens, idx, options);
  const title = (token.meta as { calloutTitle?: string } | null)?.calloutTitle;
  if (title === undefined) return head;
  return `${head.endsWith("\n") ? head : head + "\n"}<p class="md-callout-title">${escapeHtml(title)}</p>\n`;
};

// ---------------------------------------------------------------------------
// Set-up (the order fixes which rule runs first)

md.use(footnote);
md.use(useLinearFootnoteRules);
md.core.ruler.at("footnote_tail", footnoteTail);
md.use(frontMatter, () => {});
md.use(useTaskLists);
md.use(useMath);
md.disable("replacements");

md.renderer.rules.math_inline = (tokens, idx, _o, env) => renderTex(tokens[idx].content, false, env as RenderEnv);
md.renderer.rules.math_inline_double = (tokens, idx, _o, env) => renderTex(tokens[idx].content, true, env as RenderEnv);
md.renderer.rules.math_block = (tokens, idx, _o, env) =>
  `<div class="md-math">${renderTex(tokens[idx].content, true, env as RenderEnv)}</div>\n`;
md.renderer.rules.math_block_eqno = (tokens, idx, _o, env) =>
  `<div class="md-math md-math-eqno">${renderTex(tokens[idx].content, true, env as RenderEnv)}` +
  `<span class="md-eqno">(${escapeHtml(tokens[idx].info)})</span></div>\n`;

registerInlineRules(md);

// Before the setext-heading rule rather than right before "paragraph": that
// rule looks ahead over every following line that does not end a paragraph,
// so with the marker after it a run of marker lines, each its own block, cost
// the square of its length. The marker still interrupts no paragraph.
md.block.ruler.before("lheading", "toc", tocRule);
md.block.ruler.before("heading", "loose_heading", looseHeadingRule, { alt: ["paragraph", "reference", "blockquote"] });
md.core.ruler.after("github-task-lists", "document", documentRule);
md.core.ruler.after("document", "list_digits", listDigitsRule);

md.renderer.rules.toc = (_tokens, _idx, _o, env) => tocListHtml((env as RenderEnv).toc ?? []);
md.renderer.rules.front_matter = (tokens, idx) =>
  `<pre class="md-frontmatter"><code>${escapeHtml(String(tokens[idx].meta ?? ""))}</code></pre>\n`;
md.renderer.rules.fence = renderFence;
md.renderer.rules.code_block = (tokens, idx, _o, env) =>
  codeBlockHtml(escapeHtml(tokens[idx].content), "", env as RenderEnv);

md.core.ruler.after("inline", "callout", calloutRule);
md.renderer.rules.blockquote_open = renderBlockquoteOpen;

md.renderer.rules.table_open = () => '<div class="md-table"><table>\n';
md.renderer.rules.table_close = () => "</table></div>\n";
