// The media policy: what a sanitised fragment may load. Runs on the
// sanitiser's detached document, so nothing is fetched before a source has
// been checked and rewritten here.
import { isDataAddress, isDataImageAddress, isHttpsAddress, isRemoteAddress, parsedAddress } from "./address";
import type { DiagramTone } from "./diagrams";

export type MediaPolicy = {
  /** Images, video, audio and frames from http and https addresses may load. */
  remoteImages: boolean;
  /** A local reference → an address the web view may load, or null. */
  resolveImage: (src: string) => string | null;
  /** Which diagram drawings to use. */
  tone: DiagramTone;
};

export type MediaKind = "image" | "video" | "audio" | "page";
/** Not loaded by choice, no such local file, or a load that failed (offline, unreadable). */
export type BlockedReason = "remote" | "missing" | "failed";

export const mediaKinds: Readonly<Record<string, MediaKind>> = Object.freeze({
  img: "image",
  video: "video",
  audio: "audio",
  iframe: "page",
});

export function blockedMessage(reason: BlockedReason, kind: MediaKind): string {
  const name = `${kind[0].toUpperCase()}${kind.slice(1)}`;
  if (reason === "remote") return `Remote ${kind} not loaded`;
  // A failed load cannot tell a missing file from a machine that is offline.
  return reason === "failed" ? `${name} could not be loaded` : `${name} not found`;
}

/** The visible stand-in for media that may not or cannot be shown. */
export function mediaPlaceholder(
  doc: Document,
  reason: BlockedReason,
  src: string,
  alt: string,
  kind: MediaKind = "image",
): HTMLElement {
  const box = doc.createElement("span");
  box.className = "md-blocked";
  box.setAttribute("data-blocked", reason);
  box.setAttribute("data-src", src);
  box.setAttribute("data-alt", alt);
  if (kind !== "image") box.setAttribute("data-media", kind);
  const b = doc.createElement("b");
  b.textContent = blockedMessage(reason, kind);
  const detail = doc.createElement("span");
  detail.textContent = alt ? `${alt} · ${src}` : src;
  box.append(b, detail);
  return box;
}

function applyImages(root: DocumentFragment, policy: MediaPolicy): void {
  const doc = root.ownerDocument;
  for (const img of Array.from(root.querySelectorAll("img"))) {
    const src = img.getAttribute("src") ?? "";
    const alt = img.getAttribute("alt") ?? "";
    img.setAttribute("data-src", src);
    img.removeAttribute("width");
    img.removeAttribute("height");
    if (isDataImageAddress(src)) continue;
    if (isRemoteAddress(src)) {
      if (policy.remoteImages) img.setAttribute("referrerpolicy", "no-referrer");
      else img.replaceWith(mediaPlaceholder(doc, "remote", src, alt));
      continue;
    }
    const resolved = policy.resolveImage(src);
    if (resolved) img.setAttribute("src", resolved);
    else img.replaceWith(mediaPlaceholder(doc, "missing", src, alt));
  }
}

function mediaSource(el: Element): string {
  const own = el.getAttribute("src");
  if (own) return own;
  for (const s of Array.from(el.querySelectorAll("source"))) {
    const v = s.getAttribute("src");
    if (v) return v;
  }
  return "";
}

/** Checks and rewrites the sources of one media element; answers a verdict or null. */
function checkMedia(el: Element, policy: MediaPolicy): BlockedReason | null {
  const nodes = [el, ...Array.from(el.querySelectorAll("source, track"))];
  for (const node of nodes) {
    for (const attr of ["src", "poster"]) {
      const value = node.getAttribute(attr);
      if (value == null || isDataAddress(value)) continue;
      if (isRemoteAddress(value)) {
        if (!policy.remoteImages) return "remote";
        continue;
      }
      const resolved = policy.resolveImage(value);
      if (!resolved) return "missing";
      node.setAttribute(attr, resolved);
    }
  }
  return null;
}

/** Whether an https frame would share the page's origin (then it may not keep it). */
function sameOriginAsPage(src: string): boolean {
  if (typeof location === "undefined") return false;
  try {
    return new URL(src, location.href).origin === location.origin;
  } catch {
    return false;
  }
}

function applyMedia(root: DocumentFragment, policy: MediaPolicy): void {
  const doc = root.ownerDocument;
  for (const el of Array.from(root.querySelectorAll("video, audio, iframe"))) {
    if (!el.isConnected && !root.contains(el)) continue; // inside media replaced earlier
    const tag = el.localName;
    const kind = mediaKinds[tag];
    const src = mediaSource(el);
    const verdict = checkMedia(el, policy);
    if (verdict) {
      el.replaceWith(mediaPlaceholder(doc, verdict, src, el.getAttribute("title") ?? "", kind));
      continue;
    }
    if (tag === "iframe") {
      const own = el.getAttribute("src") ?? "";
      // An https frame may run its own scripts, but never with the page's own
      // origin: a same-origin frame holding both powers could lift its sandbox.
      const sandbox = isHttpsAddress(own)
        ? sameOriginAsPage(own)
          ? "allow-scripts allow-presentation"
          : "allow-scripts allow-same-origin allow-presentation"
        : "";
      el.setAttribute("sandbox", sandbox);
      el.setAttribute("loading", "lazy");
      el.setAttribute("referrerpolicy", "no-referrer");
    } else {
      el.setAttribute("controls", "");
      el.setAttribute("preload", "metadata");
    }
  }
}

// CSS that names an image makes the browser fetch it; with remote content off
// such declarations go (escapes and comments cannot hide a url()).
const CSS_FETCH = /(?:url|image-set|image|cross-fade|element|src)\s*\(|@import/i;
function unescapeCss(text: string): string {
  return text
    .replace(/\/\*[\s\S]*?\*\//g, "")
    .replace(/\\([0-9a-fA-F]{1,6})\s?/g, (_, hex: string) => {
      const code = parseInt(hex, 16);
      return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : "";
    })
    .replace(/\\(.)/g, "$1");
}

const EXTERNAL_URL_REF = /url\(\s*(?!['"]?\s*#)/i;

/** Removes every attribute that names an outside resource through url(). */
export function stripExternalUrlAttributes(root: ParentNode, keepStyle: boolean): void {
  for (const el of Array.from(root.querySelectorAll("*"))) {
    for (const a of Array.from(el.attributes)) {
      if (keepStyle && a.name === "style") continue;
      if (EXTERNAL_URL_REF.test(unescapeCss(a.value))) el.removeAttribute(a.name);
    }
  }
}

const SVG_NS = "http://www.w3.org/2000/svg";
const XLINK_NS = "http://www.w3.org/1999/xlink";

/**
 * Other ways a fragment could reach the network: CSS in style attributes, the
 * old `background` attribute, image buttons, and references inside SVG
 * (image, feImage and the like). Applied when remote content is off.
 */
function blockIndirectFetches(root: DocumentFragment, policy: MediaPolicy): void {
  for (const el of Array.from(root.querySelectorAll("[style]"))) {
    if (!policy.remoteImages && CSS_FETCH.test(unescapeCss(el.getAttribute("style") ?? ""))) el.removeAttribute("style");
  }
  if (!policy.remoteImages) {
    for (const el of Array.from(root.querySelectorAll("[background]"))) el.removeAttribute("background");
    for (const el of Array.from(root.querySelectorAll("input"))) {
      if ((el.getAttribute("type") ?? "").toLowerCase() === "image" || el.hasAttribute("src")) el.remove();
    }
  }
  // Any other attribute that names an outside resource through url(), such as
  // SVG's fill, mask, filter, clip-path and marker references.
  if (!policy.remoteImages) stripExternalUrlAttributes(root, true);
  // SVG references: only in-document (#id) and data: targets are kept; links stay links.
  for (const el of Array.from(root.querySelectorAll("*"))) {
    if (el.namespaceURI !== SVG_NS || el.localName === "a") continue;
    for (const [ns, name] of [
      [null, "href"],
      [XLINK_NS, "href"],
    ] as const) {
      const value = ns ? el.getAttributeNS(ns, name) : el.getAttribute(name);
      if (value == null) continue;
      const v = parsedAddress(value);
      if (v.startsWith("#") || isDataImageAddress(v)) continue;
      if (isRemoteAddress(v) && policy.remoteImages && (el.localName === "image" || el.localName === "feImage")) continue;
      if (ns) el.removeAttributeNS(ns, name);
      else el.removeAttribute(name);
    }
  }
}

/** Applies the policy to a sanitised fragment: images, media, frames, other fetches. */
export function applyMediaPolicy(root: DocumentFragment, policy: MediaPolicy): void {
  applyImages(root, policy);
  applyMedia(root, policy);
  blockIndirectFetches(root, policy);
}
