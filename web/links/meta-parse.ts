// Reading a link's card data from the start of its page. Pure text work: the
// head of an untrusted page is scanned with a few linear passes, never parsed
// into a DOM, and every value leaves here as plain text or as an http(s)
// address.

/** What a link card knows about the page behind a link. */
export interface LinkMeta {
  /** The address finally read (after redirects). */
  url: string;
  title: string | null;
  description: string | null;
  /** Absolute http or https address of the page's picture. */
  image: string | null;
  site: string;
  /** Absolute http or https address of the best icon, else origin + "/favicon.ico". */
  icon: string;
  /** The page allows being shown inside a frame of another site. */
  framable: boolean;
}

export const TITLE_MAX = 200;
export const DESCRIPTION_MAX = 400;
export const SITE_MAX = 200;

/** Named references the head reader decodes; every other name stays as written. */
export const entityTable: Readonly<Record<string, string>> = Object.freeze({
  amp: "&",
  lt: "<",
  gt: ">",
  quot: '"',
  apos: "'",
  nbsp: " ",
});

const ENTITY = /&(#x[0-9a-f]+|#[0-9]+|[a-z]+);/gi;

export function decodeEntities(text: string): string {
  return text.replace(ENTITY, (whole, body: string) => {
    if (body[0] !== "#") return entityTable[body.toLowerCase()] ?? whole;
    const hex = body[1] === "x" || body[1] === "X";
    const code = hex ? parseInt(body.slice(2), 16) : parseInt(body.slice(1), 10);
    return code >= 1 && code <= 0x10ffff ? String.fromCodePoint(code) : whole;
  });
}

/**
 * The first `max` UTF-16 units of a text, one fewer when the cut would leave
 * the first half of a surrogate pair alone at the end.
 */
export function cutUnits(text: string, max: number): string {
  if (text.length <= max) return text;
  const last = text.charCodeAt(max - 1);
  const next = text.charCodeAt(max);
  const splitsPair = last >= 0xd800 && last <= 0xdbff && next >= 0xdc00 && next <= 0xdfff;
  return text.slice(0, splitsPair ? max - 1 : max);
}

/** Decoded, white space folded, trimmed and cut to `max` units; null when empty. */
export function metaText(text: string | null | undefined, max: number): string | null {
  const folded = decodeEntities(text ?? "")
    .replace(/\s+/g, " ")
    .trim();
  const cut = cutUnits(folded, max);
  return cut ? cut : null;
}

/** An address resolved against `base`, kept only when it is http or https. */
export function resolveHttpUrl(href: string | null | undefined, base: string): string | null {
  if (!href) return null;
  try {
    const url = new URL(decodeEntities(href).trim(), base);
    return url.protocol === "http:" || url.protocol === "https:" ? url.href : null;
  } catch {
    return null;
  }
}

// ---- Tag scanning ------------------------------------------------------------

export interface HeadTag {
  name: "meta" | "link";
  /** Lower-cased attribute names; the first of a name wins. */
  attrs: Map<string, string>;
}

const TAG_START = /<(meta|link)\b/gi;
const GT = 0x3e;
const DQ = 0x22;
const SQ = 0x27;

/**
 * Every meta and link start tag: "<", the name, then attribute text made of
 * characters other than ">" and quotes or of whole quoted strings (which may
 * hold ">"), then ">".
 *
 * A regular expression would say the same, but on a head full of unclosed
 * quotes it retries from every "<meta" to the end of the text, which is
 * quadratic on half a megabyte. The scan below remembers the positions from
 * which the rest of the text is known not to close a tag: any later attempt
 * that reaches one of them fails at once, so the whole scan stays linear.
 */
export function scanHeadTags(head: string): HeadTag[] {
  const tags: HeadTag[] = [];
  const dead = new Uint8Array(head.length + 1);
  const pattern = new RegExp(TAG_START.source, TAG_START.flags);
  const trail: number[] = [];
  let match: RegExpExecArray | null;
  while ((match = pattern.exec(head))) {
    const from = match.index + match[0].length;
    let at = from;
    let end = -1;
    trail.length = 0;
    while (at < head.length && !dead[at]) {
      trail.push(at);
      const c = head.charCodeAt(at);
      if (c === GT) {
        end = at;
        break;
      }
      if (c === DQ || c === SQ) {
        const close = head.indexOf(head[at], at + 1);
        if (close < 0) break;
        at = close + 1;
      } else {
        at += 1;
      }
    }
    if (end < 0) {
      for (const p of trail) dead[p] = 1;
      pattern.lastIndex = match.index + 1;
      continue;
    }
    tags.push({ name: match[1].toLowerCase() as HeadTag["name"], attrs: readAttributes(head.slice(from, end)) });
    pattern.lastIndex = end + 1;
  }
  return tags;
}

// A name may only start where the character before is not a name character:
// a start inside a name could never match where the name's own start did not,
// and without the guard a long run of name characters costs quadratic time.
const ATTRIBUTE = /(?<![^\s"'=/>])([^\s"'=/>]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>"']+))/g;

export function readAttributes(text: string): Map<string, string> {
  const attrs = new Map<string, string>();
  for (const m of text.matchAll(ATTRIBUTE)) {
    const name = m[1].toLowerCase();
    if (!attrs.has(name)) attrs.set(name, m[2] ?? m[3] ?? m[4] ?? "");
  }
  return attrs;
}

// ---- The record ----------------------------------------------------------------

const HEAD_END = /<\/head\s*>/i;
const TITLE_OPEN = /<title\b/i;
const TITLE_CLOSE = /<\/title\s*>/gi;

/** The text of the first title element, raw; null when there is none. */
export function titleElementText(head: string): string | null {
  const open = TITLE_OPEN.exec(head);
  if (!open) return null;
  const gt = head.indexOf(">", open.index);
  if (gt < 0) return null;
  const close = new RegExp(TITLE_CLOSE.source, TITLE_CLOSE.flags);
  close.lastIndex = gt + 1;
  const end = close.exec(head);
  return end ? head.slice(gt + 1, end.index) : null;
}

function iconSize(attrs: Map<string, string>, rel: readonly string[]): number {
  const sizes = attrs.get("sizes");
  if (sizes !== undefined && sizes.trim().toLowerCase() === "any") return Infinity;
  let size = 0;
  for (const token of (sizes ?? "").split(/\s+/)) {
    const lead = /^\d+/.exec(token);
    if (lead) size = Math.max(size, Number(lead[0]));
  }
  if (size === 0 && rel.includes("apple-touch-icon")) size = 180;
  return size;
}

/** The card record of a page head, without `framable`. Throws when `url` is not an address. */
export function parseLinkMeta(html: string, url: string): Omit<LinkMeta, "framable"> {
  const page = new URL(url);
  const headEnd = HEAD_END.exec(html);
  const head = headEnd ? html.slice(0, headEnd.index) : html;

  const recorded = new Map<string, string>();
  let bestIcon: string | null = null;
  let bestSize = -1;
  for (const tag of scanHeadTags(head)) {
    const { attrs } = tag;
    if (tag.name === "meta") {
      const key = (attrs.get("property") ?? attrs.get("name") ?? "").toLowerCase();
      const value = attrs.get("content");
      if (key && value !== undefined && /\S/.test(value) && !recorded.has(key)) recorded.set(key, value);
      continue;
    }
    const rel = (attrs.get("rel") ?? "").toLowerCase().split(/\s+/);
    if (!rel.includes("icon") && !rel.includes("apple-touch-icon")) continue;
    const address = resolveHttpUrl(attrs.get("href"), url);
    const size = iconSize(attrs, rel);
    if (address !== null && (bestIcon === null || size > bestSize)) {
      bestIcon = address;
      bestSize = size;
    }
  }

  const pick = (...keys: string[]): string | null => {
    for (const key of keys) {
      const value = recorded.get(key);
      if (value !== undefined) return value;
    }
    return null;
  };

  return {
    url,
    title: metaText(pick("og:title", "twitter:title") ?? titleElementText(head), TITLE_MAX),
    description: metaText(pick("og:description", "twitter:description", "description"), DESCRIPTION_MAX),
    image: resolveHttpUrl(pick("og:image", "og:image:url", "og:image:secure_url", "twitter:image"), url),
    site: metaText(pick("og:site_name"), SITE_MAX) ?? page.hostname.replace(/^www\./, ""),
    icon: bestIcon ?? page.origin + "/favicon.ico",
  };
}

/** Whether the response headers let another site show the page in a frame. */
export function isFramable(frameOptions: string | null, policy: string | null): boolean {
  const ancestors = (policy ?? "")
    .split(/[,;]/)
    .map((part) => part.trim().toLowerCase().split(/\s+/))
    .filter((tokens) => tokens[0] === "frame-ancestors");
  if (ancestors.length > 0) return ancestors.every((tokens) => tokens.includes("*"));
  return !/\b(deny|sameorigin)\b/i.test(frameOptions ?? "");
}

// ---- Small address helpers --------------------------------------------------------

/** The address of a text that is nothing but a web address (optionally in angle brackets). */
export function bareUrl(text: string): string | null {
  const match = /^<?(https?:\/\/[^\s<>]+)>?$/.exec(text.trim());
  return match ? match[1] : null;
}

/** The host (with any port) without a leading "www."; the text itself when it is no address. */
export function linkHost(url: string): string {
  try {
    return new URL(url).host.replace(/^www\./, "");
  } catch {
    return url;
  }
}

/** Whether an address may be loaded as a picture or icon at all. */
export function isHttpAddress(src: string | null | undefined): src is string {
  return typeof src === "string" && /^https?:\/\//i.test(src);
}
