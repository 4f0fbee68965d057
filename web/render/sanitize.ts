// Everything the engine renders is untrusted. DOMPurify removes scripts,
// handlers, forms, plug-ins and the like; the media policy then decides what
// may load; links leave the page in a new context; diagrams come from the
// diagram cache. Only then is the fragment serialised.
import createDOMPurify, { type Config, type DOMPurify } from "dompurify";
import { cachedDiagram, diagramMark, queueDiagram, type DiagramTone } from "./diagrams";
import { addressScheme } from "./address";
import { applyMediaPolicy, stripExternalUrlAttributes, type MediaPolicy } from "./media";
import { texMark } from "./engine";
import { renderCache } from "./render-cache";
import { filterStyleAttribute } from "./style-policy";
import { plainHtml } from "./plain-html";
import { heapString } from "./heap-string";

export type { MediaPolicy } from "./media";

export const PURIFY_CONFIG = {
  RETURN_DOM_FRAGMENT: true,
  ADD_TAGS: ["iframe"],
  ADD_ATTR: ["target", "allowfullscreen"],
  FORBID_TAGS: ["style", "form", "object", "embed", "link", "meta", "base", "button", "select", "textarea"],
  FORBID_ATTR: ["srcset", "ping", "action", "formaction", "srcdoc"],
} satisfies Config;

// Diagram drawings: the SVG profile, keeping the drawing's own style element.
const SVG_CONFIG = {
  RETURN_DOM_FRAGMENT: true,
  USE_PROFILES: { svg: true, svgFilters: true },
  ADD_TAGS: ["style"],
  FORBID_TAGS: ["foreignObject", "script", "use"],
  FORBID_ATTR: ["srcset", "ping"],
} satisfies Config;

const MEDIA_TAGS = new Set(["img", "video", "audio", "source", "track", "iframe"]);

// One sanitiser per configuration, each given its configuration once:
// DOMPurify otherwise reads the whole configuration again on every call,
// which was a third of the time of rendering a long document.
const purifiers = new Map<Config, DOMPurify | null>();

/** The page's sanitiser for one configuration, with its one attribute hook; null without a DOM (server render). */
function purify(config: Config): DOMPurify | null {
  const known = purifiers.get(config);
  if (known !== undefined) return known;
  if (typeof window === "undefined") return null;
  const p = createDOMPurify(window);
  if (!p.isSupported) {
    purifiers.set(config, null);
    return null;
  }
  // Heading and footnote anchors must survive even when their id clashes with
  // a document property name (DOMPurify drops those by default).
  p.addHook("uponSanitizeAttribute", (node, data) => {
    const tag = node.nodeName.toLowerCase();
    if (data.attrName === "id" && (/^h[1-6]$/.test(tag) || tag === "a")) data.forceKeepAttr = true;
    if (data.attrName === "name" && tag === "a") data.forceKeepAttr = true;
    // Only placeholders the media policy makes may switch remote content on
    // when clicked; a look-alike written in a document is a plain element.
    if (data.attrName === "data-blocked") data.keepAttr = false;
    // A document's styles stay in the flow and opaque (the engine's own math
    // layout excepted), so nothing it writes can lie over a link or control.
    if (data.attrName === "style" && config === PURIFY_CONFIG && !typesetMath(node)) {
      const kept = filterStyleAttribute(data.attrValue, node.ownerDocument);
      if (kept) data.attrValue = kept;
      else data.keepAttr = false;
    }
    // Local files written as file: addresses reach the media policy, which
    // turns them into asset addresses or placeholders; none survives as is.
    if (
      (data.attrName === "src" || data.attrName === "poster") &&
      MEDIA_TAGS.has(tag) &&
      addressScheme(data.attrValue) === "file:"
    ) {
      data.forceKeepAttr = true;
    }
  });
  p.setConfig(config);
  purifiers.set(config, p);
  return p;
}

/** Whether an element belongs to math this page's engine typeset. */
function typesetMath(node: Element): boolean {
  return node.closest("[data-tex]")?.getAttribute("data-tex") === texMark;
}

function serialise(frag: DocumentFragment): string {
  const box = frag.ownerDocument.createElement("div");
  box.appendChild(frag);
  return heapString(box.innerHTML);
}

const XLINK = "http://www.w3.org/1999/xlink";

/** Every element that follows an address when clicked: HTML and SVG links and image-map areas. */
export const LINK_SELECTOR = "a[href], area[href], a[*|href]";

/** The address of a link element of any form. */
export function linkHref(link: Element): string {
  return link.getAttribute("href") ?? link.getAttributeNS(XLINK, "href") ?? "";
}

function applyLinks(root: DocumentFragment): void {
  for (const a of Array.from(root.querySelectorAll(LINK_SELECTOR))) {
    const href = linkHref(a);
    if (!href.startsWith("#")) {
      a.setAttribute("target", "_blank");
      a.setAttribute("rel", "noopener noreferrer");
      continue;
    }
    if (!a.hasAttribute("href")) continue; // in-document SVG references stay as written
    try {
      a.setAttribute("href", "#" + decodeURIComponent(href.slice(1)));
    } catch {
      // malformed escapes: the address stays as written
    }
  }
  for (const a of Array.from(root.querySelectorAll("a[name]:not([id])"))) {
    a.setAttribute("id", a.getAttribute("name") ?? "");
  }
}

// Sanitised drawings by SVG text: a drawing is cleaned once, however often
// its block is rendered. Small: there are few drawings per document.
const cleanSvg = new Map<string, string>();
const CLEAN_SVG_LIMIT = 256;

const CSS_EXTERNAL = /@import[^;]*;?|url\(\s*(?!['"]?\s*(?:#|data:))[^)]*\)/gi;

/** A drawing passed through DOMPurify's SVG profile, or "" when nothing is left. */
export function sanitizeSvg(svg: string): string {
  const hit = cleanSvg.get(svg);
  if (hit !== undefined) return hit;
  const p = purify(SVG_CONFIG);
  if (!p) return "";
  let frag: DocumentFragment | null;
  try {
    frag = p.sanitize(svg) as unknown as DocumentFragment | null;
  } catch {
    frag = null;
  }
  if (!frag) return "";
  // The drawing's style sheet may keep its rules but must not fetch anything.
  for (const style of Array.from(frag.querySelectorAll("style"))) {
    style.textContent = (style.textContent ?? "").replace(CSS_EXTERNAL, "none");
  }
  stripExternalUrlAttributes(frag, false);
  for (const el of Array.from(frag.querySelectorAll("*"))) {
    for (const attr of ["href", "xlink:href"]) {
      const v = el.getAttribute(attr);
      if (v != null && !v.trim().startsWith("#") && el.localName !== "a") el.removeAttribute(attr);
    }
  }
  const out = serialise(frag);
  if (cleanSvg.size >= CLEAN_SVG_LIMIT) cleanSvg.clear();
  cleanSvg.set(svg, out);
  return out;
}

/**
 * A diagram's drawing as it may leave the locked drawing frame: cleaned, or
 * none when it failed, or nothing yet when it has not been drawn. Every use of
 * a drawing outside that frame goes through here, never the raw cache.
 */
export function cleanDiagram(source: string, tone: DiagramTone): string | null | undefined {
  const drawn = cachedDiagram(source, tone);
  return typeof drawn === "string" ? sanitizeSvg(drawn) : drawn;
}

function viewBoxWidth(svg: Element): number {
  const parts = (svg.getAttribute("viewBox") ?? "").trim().split(/[\s,]+/);
  return parts.length >= 3 ? Number(parts[2]) : NaN;
}

/** Puts drawn diagrams in place; answers false when one is still being drawn. */
function applyDiagrams(root: DocumentFragment, policy: MediaPolicy): boolean {
  let cacheable = true;
  for (const el of Array.from(root.querySelectorAll(".md-mermaid"))) {
    // Written by a document rather than the engine: plain content.
    if (el.getAttribute("data-diagram") !== diagramMark) {
      el.classList.remove("md-mermaid");
      continue;
    }
    el.removeAttribute("data-diagram");
    const source = (el.textContent ?? "").trim();
    el.setAttribute("data-code", source);
    const drawn = cleanDiagram(source, policy.tone);
    if (typeof drawn === "string") {
      el.innerHTML = drawn;
      el.setAttribute("data-rendered", "");
      const svg = el.querySelector("svg");
      if (svg && viewBoxWidth(svg) > 640) el.setAttribute("data-wide", "");
    } else if (drawn === null) {
      el.setAttribute("data-failed", "");
    } else {
      queueDiagram(source, policy.tone);
      cacheable = false;
    }
  }
  return cacheable;
}

/** A sanitised fragment with the media policy, links and diagrams applied; answers whether it may be cached. */
function finish(frag: DocumentFragment, policy: MediaPolicy): boolean {
  for (const el of Array.from(frag.querySelectorAll("[data-tex]"))) el.removeAttribute("data-tex");
  applyMediaPolicy(frag, policy);
  applyLinks(frag);
  return applyDiagrams(frag, policy);
}

function purified(p: DOMPurify, html: string): DocumentFragment | null {
  try {
    return p.sanitize(html) as unknown as DocumentFragment | null;
  } catch {
    return null; // DOMPurify refuses some trees outright: show nothing rather than fail
  }
}

/**
 * Sanitises rendered HTML under a media policy. With a key, a cached answer
 * comes back at once and a new answer is remembered (unless a diagram in it
 * is still being drawn).
 */
export function sanitizeHtml(html: string, policy: MediaPolicy, key?: string): string {
  if (key !== undefined) {
    const hit = renderCache.get(key);
    if (hit !== undefined) return hit;
  }
  // Without a DOM there is no safe answer; the client renders it again.
  if (!purify(PURIFY_CONFIG)) return "";
  // Plain markup (most headings, paragraphs and lists) comes back as the
  // sanitiser would give it, without a document of its own.
  const plain = plainHtml(html);
  const out = plain ?? sanitizeInDom(html, policy);
  if (key !== undefined && out.cacheable) renderCache.set(key, out.html);
  return out.html;
}

/** Rendered HTML through the sanitiser and the media policy, whatever it holds. */
export function sanitizeInDom(html: string, policy: MediaPolicy): { html: string; cacheable: boolean } {
  const p = purify(PURIFY_CONFIG);
  if (!p) return { html: "", cacheable: false };
  const frag = purified(p, html);
  if (!frag) return { html: "", cacheable: false };
  const cacheable = finish(frag, policy);
  return { html: serialise(frag), cacheable };
}

export interface SanitizeItem {
  html: string;
  key?: string;
  /**
   * The engine's balanced markup alone (no raw HTML of the document): parsed
   * inside a box of its own it builds the very tree it builds alone.
   */
  balanced: boolean;
}

// Marks the box each item of a batch is parsed in; the document's own raw
// HTML never goes into a batch, so nothing else can carry it.
const SLOT = "data-tq-slot";

/**
 * `sanitizeHtml` of each item, with the same answers. Balanced items are
 * sanitised together, each in a box of its own, so the sanitiser parses one
 * document for all of them: a document per block made a long draft's
 * rendering spend much of its time collecting the garbage of thousands of
 * small documents.
 */
export function sanitizeHtmlMany(items: readonly SanitizeItem[], policy: MediaPolicy): string[] {
  const out: (string | undefined)[] = items.map((it) => (it.key === undefined ? undefined : renderCache.get(it.key)));
  const joined: number[] = [];
  const p = purify(PURIFY_CONFIG);
  for (let i = 0; i < items.length && p; i++) {
    if (out[i] !== undefined) continue;
    // Plain markup needs no document at all.
    const plain = plainHtml(items[i].html);
    if (plain) {
      out[i] = plain.html;
      if (items[i].key !== undefined) renderCache.set(items[i].key!, plain.html);
    } else if (items[i].balanced && !items[i].html.includes("md-mermaid")) joined.push(i);
  }
  if (p && joined.length > 1) {
    let html = "";
    for (const i of joined) html += `<div ${SLOT}="">${items[i].html}</div>`;
    const frag = purified(p, html);
    const boxes = frag ? Array.from(frag.childNodes) : [];
    // Each box must stand alone at the top, in order; anything else and every item goes alone.
    if (frag && boxes.length === joined.length && boxes.every((b) => b instanceof Element && b.localName === "div" && b.getAttribute(SLOT) === "" && b.attributes.length === 1)) {
      finish(frag, policy);
      joined.forEach((i, k) => {
        const html = heapString((boxes[k] as Element).innerHTML);
        out[i] = html;
        const key = items[i].key;
        if (key !== undefined) renderCache.set(key, html);
      });
    }
  }
  return items.map((it, i) => out[i] ?? sanitizeHtml(it.html, policy, it.key));
}
