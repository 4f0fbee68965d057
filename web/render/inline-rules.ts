// Inline syntax extensions of the shared engine: literal dollars, ==marks==,
// ^sup^, ~sub~, :emoji: shortcodes and smart dashes. Every rule reads the
// preferences of the call (env.reading) so a preference change takes effect
// on the next render without rebuilding the engine.
import type MarkdownIt from "markdown-it";
import type { Delimiter, StateCore, StateInline, Token } from "markdown-it";
import { emojiShortcodes } from "./emoji";
import { getSettings, type ReadingSettings } from "./reading";

interface EnvWithReading {
  reading?: ReadingSettings;
}

/** The preferences a rule uses: the env's snapshot, else the current preferences. */
export function envSettings(env: unknown): ReadingSettings {
  const reading = env && typeof env === "object" ? (env as EnvWithReading).reading : undefined;
  return reading ?? getSettings();
}

const DOLLAR = 0x24;
const EQUALS = 0x3d;
const CARET = 0x5e;
const TILDE = 0x7e;
const COLON = 0x3a;

// Keeps "$" literal when dollar math is off; runs before every dollar math rule.
function plainDollar(state: StateInline, silent: boolean): boolean {
  if (state.src.charCodeAt(state.pos) !== DOLLAR) return false;
  if (envSettings(state.env).inlineMath) return false;
  if (!silent) state.pending += "$";
  state.pos += 1;
  return true;
}

// --- ==mark== (the strikethrough algorithm with "=" as the marker) ---------

interface MarkDelimiter extends Delimiter {
  jump?: number;
}

function markTokenize(state: StateInline, silent: boolean): boolean {
  if (silent) return false;
  if (state.src.charCodeAt(state.pos) !== EQUALS) return false;
  if (!envSettings(state.env).highlight) return false;

  const scanned = state.scanDelims(state.pos, true);
  let len = scanned.length;
  if (len < 2) return false;

  if (len % 2) {
    const token = state.push("text", "", 0);
    token.content = "=";
    len--;
  }
  for (let i = 0; i < len; i += 2) {
    const token = state.push("text", "", 0);
    token.content = "==";
    if (!scanned.can_open && !scanned.can_close) continue;
    const delimiter: MarkDelimiter = {
      marker: EQUALS,
      length: 0, // no "rule of 3" for this marker
      jump: i / 2,
      token: state.tokens.length - 1,
      end: -1,
      open: scanned.can_open,
      close: scanned.can_close,
    };
    state.delimiters.push(delimiter);
  }
  state.pos += scanned.length;
  return true;
}

function markPostProcess(state: StateInline, delimiters: Delimiter[]): void {
  const loneMarkers: number[] = [];
  for (const start of delimiters) {
    if (start.marker !== EQUALS || start.end === -1) continue;
    const end = delimiters[start.end];

    const open = state.tokens[start.token];
    open.type = "mark_open";
    open.tag = "mark";
    open.nesting = 1;
    open.markup = "==";
    open.content = "";

    const close = state.tokens[end.token];
    close.type = "mark_close";
    close.tag = "mark";
    close.nesting = -1;
    close.markup = "==";
    close.content = "";

    const before = state.tokens[end.token - 1];
    if (before.type === "text" && before.content === "=") loneMarkers.push(end.token - 1);
  }

  // An odd run leaves one literal "=" at its front; move it behind the closers.
  while (loneMarkers.length) {
    const i = loneMarkers.pop() as number;
    let j = i + 1;
    while (j < state.tokens.length && state.tokens[j].type === "mark_close") j++;
    j--;
    if (i !== j) {
      const token = state.tokens[j];
      state.tokens[j] = state.tokens[i];
      state.tokens[i] = token;
    }
  }
}

function markBalance(state: StateInline): boolean {
  if (!envSettings(state.env).highlight) return false;
  markPostProcess(state, state.delimiters);
  for (const meta of state.tokens_meta) {
    if (meta?.delimiters) markPostProcess(state, meta.delimiters);
  }
  return false;
}

// --- ^sup^ and ~sub~ --------------------------------------------------------

// Backslash escapes of a space or ASCII punctuation.
const UNESCAPE_RE = /\\([ \\!"#$%&'()*+,./:;<=>?@[\]^_`{|}~-])/g;
const UNESCAPED_SPACE_RE = /(^|[^\\])(\\\\)*\s/;

function makeScript(name: "sup" | "sub", marker: number, enabled: (s: ReadingSettings) => boolean) {
  const markup = String.fromCharCode(marker);
  return function script(state: StateInline, silent: boolean): boolean {
    const max = state.posMax;
    const start = state.pos;
    if (silent) return false;
    if (state.src.charCodeAt(start) !== marker) return false;
    if (start + 2 >= max) return false;
    if (state.src.charCodeAt(start + 1) === marker) return false;
    if (!enabled(envSettings(state.env))) return false;

    state.pos = start + 1;
    let found = false;
    while (state.pos < max) {
      if (state.src.charCodeAt(state.pos) === marker) {
        found = true;
        break;
      }
      state.md.inline.skipToken(state);
    }
    if (!found || start + 1 === state.pos) {
      state.pos = start;
      return false;
    }
    const content = state.src.slice(start + 1, state.pos);
    if (UNESCAPED_SPACE_RE.test(content)) {
      state.pos = start;
      return false;
    }

    state.posMax = state.pos;
    state.pos = start + 1;
    const open = state.push(`${name}_open`, name, 1);
    open.markup = markup;
    const text = state.push("text", "", 0);
    text.content = content.replace(UNESCAPE_RE, "$1");
    const close = state.push(`${name}_close`, name, -1);
    close.markup = markup;
    state.pos = state.posMax + 1;
    state.posMax = max;
    return true;
  };
}

// --- :emoji: ---------------------------------------------------------------

const SHORTCODE_RE = /:([a-z0-9_+-]+):/y;

function emojiRule(state: StateInline, silent: boolean): boolean {
  if (state.src.charCodeAt(state.pos) !== COLON) return false;
  SHORTCODE_RE.lastIndex = state.pos;
  const match = SHORTCODE_RE.exec(state.src);
  if (!match || state.pos + match[0].length > state.posMax) return false;
  const emoji = emojiShortcodes.get(match[1]);
  if (emoji === undefined) return false;
  if (!silent) {
    const token = state.push("emoji", "", 0);
    token.content = emoji;
    token.markup = match[1];
  }
  state.pos += match[0].length;
  return true;
}

// --- smart dashes and ellipses ----------------------------------------------

/** Em dash, en dash and ellipsis for runs of exactly three/two dashes and three dots. */
export function smartenDashes(text: string): string {
  if (text.indexOf("--") < 0 && text.indexOf("...") < 0) return text;
  return text
    .replace(/(?<!-)---(?!-)/g, "\u2014")
    .replace(/(?<!-)--(?!-)/g, "\u2013")
    .replace(/(?<!\.)\.\.\.(?!\.)/g, "\u2026");
}

function smartDashes(state: StateCore): void {
  const settings = envSettings(state.env);
  if (settings.smart !== "render" || !settings.smartDashes) return;
  for (const block of state.tokens) {
    if (block.type !== "inline" || !block.children) continue;
    smartenChildren(block.children);
  }
}

function smartenChildren(children: Token[]): void {
  // Inside an address link (linkify or <autolink>) the visible text is the
  // address itself; rewriting it would show a different address than the target.
  let autoDepth = 0;
  for (const token of children) {
    if (token.type === "link_open" && token.info === "auto") autoDepth++;
    else if (token.type === "link_close" && token.info === "auto") autoDepth = Math.max(0, autoDepth - 1);
    else if (token.type === "text" && autoDepth === 0) token.content = smartenDashes(token.content);
  }
}

/** Registers the rules on the engine, in the order that fixes which runs first. */
export function registerInlineRules(md: MarkdownIt): void {
  md.inline.ruler.before("math_inline_double", "plain_dollar", plainDollar);
  md.inline.ruler.before("emphasis", "mark", markTokenize);
  md.inline.ruler2.before("emphasis", "mark", markBalance);
  md.inline.ruler.after("emphasis", "sup", makeScript("sup", CARET, (s) => Boolean(s.superscript)));
  md.inline.ruler.after("emphasis", "sub", makeScript("sub", TILDE, (s) => Boolean(s.subscript)));
  md.inline.ruler.after("emphasis", "emoji", emojiRule);
  md.renderer.rules.emoji = (tokens, idx) => md.utils.escapeHtml(tokens[idx].content);
  md.core.ruler.before("text_join", "smart_dashes", smartDashes);
}
