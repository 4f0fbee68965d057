// The text a block shows on the page, read from its rendered HTML without
// building any elements: what find counts in blocks the page has not drawn
// yet. It must equal what walking the drawn block's text nodes gives
// (find-page.ts), so both leave out the same parts, named once here: formulas
// (replacing works on the Markdown outside them, so a match drawn inside one
// could only be mapped onto another word), drawings, buttons, tool rows and labels,
// stand-ins for media, scripts and styles, hidden elements and diagrams not
// drawn yet (their source text is invisible). Pure.

const SKIP_TAGS = ["svg", "button", "script", "style"];
const SKIP_CLASSES = ["katex", "tq-tools", "tq-label", "md-blocked"];

/** The same parts as a selector, for the walk over drawn blocks. */
export const SKIP_SELECTOR = [
  ...SKIP_TAGS,
  ...SKIP_CLASSES.map((c) => `.${c}`),
  "[hidden]",
  ".md-mermaid:not([data-rendered]):not([data-failed])",
].join(", ");

const skipTags = new Set(SKIP_TAGS);
const VOID = new Set(["area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"]);
// Their content is never parsed as markup; the first group's references stay as written.
const RAW = new Set(["script", "style", "xmp", "iframe", "noembed", "noframes", "noscript", "plaintext"]);
const RCDATA = new Set(["textarea", "title"]);
// A line break right after their start tag is dropped by the parser.
const LEADING_BREAK = new Set(["pre", "listing", "textarea"]);

function skipped(tag: string, attrs: ReadonlyMap<string, string>): boolean {
  if (skipTags.has(tag) || attrs.has("hidden")) return true;
  const cls = attrs.get("class");
  if (!cls) return false;
  const names = cls.split(/[\t\n\f\r ]+/);
  if (SKIP_CLASSES.some((c) => names.includes(c))) return true;
  return names.includes("md-mermaid") && !attrs.has("data-rendered") && !attrs.has("data-failed");
}

const NAMED: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'", nbsp: "\u00a0" };
const LEGACY = ["nbsp", "quot", "amp", "lt", "gt"];

/**
 * Character references as the parser reads them. The HTML is a
 * serialisation (sanitised, then innerHTML), whose text holds no other
 * named references than these.
 */
function decode(text: string): string {
  if (!text.includes("&")) return text;
  return text.replace(/&(?:#(\d+)|#[xX]([0-9a-fA-F]+)|([a-zA-Z]+));?/g, (whole, dec: string, hex: string, name: string) => {
    if (name !== undefined) {
      if (whole.endsWith(";") && Object.prototype.hasOwnProperty.call(NAMED, name)) return NAMED[name];
      // These few are read without their semicolon too, as the longest that fits.
      const legacy = LEGACY.find((l) => name.startsWith(l));
      return legacy ? NAMED[legacy] + whole.slice(1 + legacy.length) : whole;
    }
    const code = dec !== undefined ? Number.parseInt(dec, 10) : Number.parseInt(hex, 16);
    return code > 0 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff) ? String.fromCodePoint(code) : "\ufffd";
  });
}

const ATTR = /([^\s"'>/=]+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))?/g;
const TAG_NAME = /[a-zA-Z][^\s/>]*/y;
const NO_ATTRS: ReadonlyMap<string, string> = new Map();

/** A start tag's attributes (the first of each name holds), names lower-cased. */
function attributes(body: string): Map<string, string> {
  const attrs = new Map<string, string>();
  for (const m of body.matchAll(ATTR)) {
    const name = m[1].toLowerCase();
    if (!attrs.has(name)) attrs.set(name, decode(m[2] ?? m[3] ?? m[4] ?? ""));
  }
  return attrs;
}

/** The index of the ">" that ends a tag, looking from `from`, quotes respected. */
function tagEnd(html: string, from: number): number {
  let quote = "";
  for (let i = from; i < html.length; i++) {
    const c = html[i];
    if (quote) {
      if (c === quote) quote = "";
    } else if (c === '"' || c === "'") quote = c;
    else if (c === ">") return i;
  }
  return html.length;
}

/** The text of the visible text nodes of an element with this inner HTML, joined in order. */
export function htmlText(html: string): string {
  const out: string[] = [];
  // Open elements: name, and whether it (or one around it) is left out.
  const names: string[] = [];
  const skips: boolean[] = [];
  let foreign = 0;
  let dropBreak = false;
  let at = 0;
  const text = (piece: string, raw: boolean) => {
    if (!piece) return;
    const drop = dropBreak;
    dropBreak = false;
    if (skips.length && skips[skips.length - 1]) return;
    let value = piece.includes("\r") ? piece.replace(/\r\n?/g, "\n") : piece;
    if (!raw) value = decode(value);
    if (drop && value.startsWith("\n")) value = value.slice(1);
    if (value) out.push(value);
  };
  while (at < html.length) {
    const lt = html.indexOf("<", at);
    if (lt === -1) {
      text(html.slice(at), false);
      break;
    }
    text(html.slice(at, lt), false);
    dropBreak = false;
    if (html.startsWith("<!--", lt)) {
      const end = html.indexOf("-->", lt + 4);
      at = end === -1 ? html.length : end + 3;
      continue;
    }
    if (html[lt + 1] === "!" || html[lt + 1] === "?") {
      const end = html.indexOf(">", lt);
      at = end === -1 ? html.length : end + 1;
      continue;
    }
    const closing = html[lt + 1] === "/";
    TAG_NAME.lastIndex = lt + (closing ? 2 : 1);
    const nameMatch = TAG_NAME.exec(html);
    if (!nameMatch) {
      // Not a tag: a plain "<".
      text("<", true);
      at = lt + 1;
      continue;
    }
    const tag = nameMatch[0].toLowerCase();
    const end = tagEnd(html, lt + 1 + nameMatch[0].length);
    at = end + 1;
    if (closing) {
      const open = names.lastIndexOf(tag);
      if (open !== -1) {
        for (let i = names.length - 1; i >= open; i--) if (names[i] === "svg" || names[i] === "math") foreign--;
        names.length = open;
        skips.length = open;
      }
      continue;
    }
    const body = html.slice(lt + 1 + nameMatch[0].length, end);
    const attrs = body.length > 1 ? attributes(body) : NO_ATTRS;
    const selfClosing = body.trimEnd().endsWith("/") && (foreign > 0 || tag === "svg" || tag === "math");
    if (VOID.has(tag) || selfClosing) continue;
    const skip = (skips.length > 0 && skips[skips.length - 1]) || skipped(tag, attrs);
    if (foreign === 0 && (RAW.has(tag) || RCDATA.has(tag))) {
      const closer = new RegExp(`</${tag}`, "ig");
      closer.lastIndex = at;
      const close = closer.exec(html)?.index ?? -1;
      const stop = close === -1 ? html.length : close;
      names.push(tag);
      skips.push(skip);
      dropBreak = LEADING_BREAK.has(tag);
      text(html.slice(at, stop), RAW.has(tag));
      names.pop();
      skips.pop();
      at = close === -1 ? html.length : tagEnd(html, close) + 1;
      continue;
    }
    if (tag === "svg" || tag === "math") foreign++;
    names.push(tag);
    skips.push(skip);
    dropBreak = foreign === 0 && LEADING_BREAK.has(tag);
  }
  return out.join("");
}
