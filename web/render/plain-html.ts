// Most blocks of a document render to a handful of plain elements: a heading
// with its anchor, a paragraph with emphasis and links, a list of tasks, a highlighted
// code block, a table without alignments. For those the
// sanitiser's answer is known without it: nothing is removed, and the browser
// would only write the markup again in its own spelling. Parsing each such
// block into a document of its own and walking it cost WebKit most of the
// time of drawing a document of many small blocks, so markup of this narrow
// kind is checked and written out here, as text. Anything outside it, however
// harmless, goes to the sanitiser.

/** Elements that hold only text and the inline elements below. */
const INLINE = new Set(["em", "strong", "code", "s", "del"]);
/** Elements that hold inline content only. */
const TEXT_BLOCKS = new Set(["p", "h1", "h2", "h3", "h4", "h5", "h6"]);
/** Elements that hold blocks. */
const CONTAINERS = new Set(["blockquote", "li"]);
const LISTS = new Set(["ul", "ol"]);
const VOID = new Set(["br", "hr", "input"]);
/** Table cells, which hold inline content. */
const CELLS = new Set(["th", "td"]);
/** Where text may stand, and inline elements with it. */
const TEXT_HOLDERS = new Set([...TEXT_BLOCKS, ...INLINE, ...CELLS, "li", "span", "a"]);
/** Elements that carry a class in this subset. */
const CLASSED = new Set(["ul", "ol", "li", "input", "pre", "code", "span", "div"]);

/** A heading's anchor: no quotes, markup, escapes, brackets or spaces. */
const ANCHOR = /^[^\s"'&<>()\\`=\u0000-\u001f\u007f-\u00a0]+$/;
const CLASSES = /^[A-Za-z0-9_ -]*$/;
const DIGITS = /^[0-9]{1,9}$/;
/** A code block's language as the engine writes it: no markup, quotes, escapes or spaces. */
const LANGUAGE = /^[A-Za-z0-9_+#.-]{1,64}$/;

/**
 * A web or mail address that the sanitiser keeps and the page writes as
 * given: no spaces, quotes, brackets or escapes other than "&amp;".
 */
const ADDRESS = /^(?:https?:\/\/|mailto:)(?:[A-Za-z0-9\-._~:/?#@!$*+,;=%]|&amp;)+$/;

/** Whether attribute `name` with `value` is one this subset takes on `tag`. */
function attributeFits(tag: string, name: string, value: string): boolean {
  if (name === "href") return tag === "a" && ADDRESS.test(value);
  if (name === "class") return CLASSED.has(tag) && CLASSES.test(value) && !value.includes("md-mermaid");
  if (name === "data-lang") return tag === "pre" && LANGUAGE.test(value);
  if (name === "id") return TEXT_BLOCKS.has(tag) && tag !== "p" && ANCHOR.test(value);
  if (name === "start") return tag === "ol" && DIGITS.test(value);
  if (name === "type") return tag === "input" && value === "checkbox";
  if (name === "checked" || name === "disabled") return tag === "input" && value === "";
  return false;
}

/**
 * Where element `tag` may stand inside `parent` ("" for the top level): only
 * where the page's parser puts it as written (a row straight inside a table
 * gets a body of its own, say).
 */
function placeFits(tag: string, parent: string): boolean {
  const blocks = parent === "" || CONTAINERS.has(parent);
  if (tag === "li") return LISTS.has(parent);
  if (TEXT_BLOCKS.has(tag) || LISTS.has(tag) || tag === "blockquote" || tag === "hr" || tag === "pre") return blocks;
  if (tag === "code" && parent === "pre") return true;
  if (tag === "span") return parent === "span" || parent === "code";
  if (INLINE.has(tag) || tag === "br" || tag === "a") return TEXT_BLOCKS.has(parent) || INLINE.has(parent) || CELLS.has(parent) || parent === "li" || parent === "a";
  if (tag === "input") return parent === "li";
  // A table in its box, at the top level only.
  if (tag === "div") return parent === "";
  if (tag === "table") return parent === "div";
  if (tag === "thead" || tag === "tbody") return parent === "table";
  if (tag === "tr") return parent === "thead" || parent === "tbody";
  if (CELLS.has(tag)) return parent === "tr";
  return false;
}

/** Elements whose children are only elements, spaces between them kept as written. */
const STRUCTURE = new Set(["div", "table", "thead", "tbody", "tr"]);

/** Characters that text may not hold as it is, or that the page writes otherwise. */
const UNUSUAL = /[&<>\u0000-\u0008\u000b-\u001f\u007f\u00a0\ud800-\udfff]/;

const ENTITY: Record<string, string> = { "&amp;": "&", "&lt;": "<", "&gt;": ">", "&quot;": '"', "&#x27;": "'" };

/** Text between tags as the page writes it out, or null for text this subset leaves to the sanitiser. */
function text(raw: string): string | null {
  // Most text holds nothing the page would write otherwise: no need to look closer.
  if (!UNUSUAL.test(raw)) return raw;
  // NUL and carriage returns are changed by the parse, other controls and
  // lone surrogates are not worth knowing about; other entities would need a table.
  if (/[\u0000-\u0008\u000b-\u001f\u007f]/.test(raw) || /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/.test(raw)) return null;
  let bad = false;
  const decoded = raw.replace(/&[^;&]*;?/g, (entity) => {
    const char = ENTITY[entity];
    if (char === undefined) bad = true;
    return char ?? "";
  });
  if (bad) return null;
  return decoded.replace(/[&<>\u00a0]/g, (c) => (c === "&" ? "&amp;" : c === "<" ? "&lt;" : c === ">" ? "&gt;" : "&nbsp;"));
}

const TAG = /<(\/?)([a-z][a-z0-9]*)((?:\s*[a-z]+(?:-[a-z]+)?="[^"]*"|\s+[a-z]+)*)\s*>/y;
const ATTRIBUTE = /\s*([a-z]+(?:-[a-z]+)?)(?:="([^"]*)")?/y;

/** Opening tag `tag` with `attributes` as the page writes it, or null when an attribute does not fit. */
function openingTag(tag: string, attributes: string): string | null {
  let out = `<${tag}`;
  // The few names a tag of this subset carries, each once.
  const seen: string[] = [];
  for (let a = 0; a < attributes.length; ) {
    ATTRIBUTE.lastIndex = a;
    const am = ATTRIBUTE.exec(attributes);
    if (!am || am[0].length === 0) return null;
    a += am[0].length;
    const [, name, value = ""] = am;
    if (seen.includes(name) || !attributeFits(tag, name, value)) return null;
    seen.push(name);
    out += ` ${name}="${value}"`;
  }
  if (tag === "input" && !seen.includes("type")) return null;
  if (tag === "a") {
    if (!seen.includes("href")) return null;
    // Links leave the page in a new context (see the sanitiser's links step).
    out += ' target="_blank" rel="noopener noreferrer"';
  }
  return out + ">";
}

/** Opening tags as written out (null: left to the sanitiser), across blocks; links make most of them unique, so the map is bounded. */
const OPENING = new Map<string, string | null>();
const OPENING_LIMIT = 2048;
/** Closing tags of the subset's elements, written once each. */
const CLOSING: Record<string, string> = Object.create(null) as Record<string, string>;

/**
 * `html` as the sanitiser would give it back (nothing removed, written out
 * as the browser writes markup), when it is made only of the plain elements
 * above, well nested, with the few attributes they carry; else null.
 */
export function plainHtml(html: string): { html: string; cacheable: true } | null {
  if (!html.startsWith("<")) return null;
  const open: string[] = [];
  // Written out as parts joined once at the end: the answer is kept for as
  // long as the block, and text added piece by piece would be kept as a tree
  // of every piece (dozens of small strings per block in a long draft).
  const out: string[] = [];
  let at = 0;
  while (at < html.length) {
    if (html[at] !== "<") {
      const end = html.indexOf("<", at);
      const stop = end < 0 ? html.length : end;
      const written = text(html.slice(at, stop));
      if (written === null) return null;
      const parent = open.length ? open[open.length - 1] : "";
      // Words straight inside a list, a table or at the top level: left to
      // the sanitiser. The parser drops a line break that opens a code block,
      // so nothing stands straight inside one.
      if (parent === "pre" || (written.trim() !== "" && !TEXT_HOLDERS.has(parent))) return null;
      if (STRUCTURE.has(parent) && /[^ \t\n]/.test(written)) return null;
      out.push(written);
      at = stop;
      continue;
    }
    TAG.lastIndex = at;
    const m = TAG.exec(html);
    if (!m) return null;
    const [whole, closing, tag, attributes] = m;
    at += whole.length;
    if (closing) {
      if (attributes || open.pop() !== tag) return null;
      out.push((CLOSING[tag] ??= `</${tag}>`));
      continue;
    }
    if (!placeFits(tag, open.length ? open[open.length - 1] : "")) return null;
    // A link inside a link is closed by the parser.
    if (tag === "a" && open.includes("a")) return null;
    // A document repeats the same few tags: each is looked at once.
    let written = OPENING.get(whole);
    if (written === undefined) {
      written = openingTag(tag, attributes);
      if (OPENING.size >= OPENING_LIMIT) OPENING.clear();
      OPENING.set(whole, written);
    }
    if (written === null) return null;
    out.push(written);
    if (!VOID.has(tag)) open.push(tag);
  }
  if (open.length > 0) return null;
  // Most blocks come back as written: the block's own string is kept rather than a copy of it.
  const written = out.join("");
  return { html: written === html ? html : written, cacheable: true };
}
