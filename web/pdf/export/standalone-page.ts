// The standalone HTML page of an export: the document stylesheet inlined,
// nothing that runs, and nothing fetched from the network when it is opened
// but the images the document shows by their remote address.
import { addressScheme, isRemoteAddress, parsedAddress } from "@/render/address";
import { documentCss } from "@/render/document-css";

export function escapeTitle(title: string): string {
  return title.replace(/&/g, "&amp;").replace(/</g, "&lt;");
}

/**
 * The page's policy: no script at all; pictures from inside the page or by
 * their remote address, which the reader's browser may load or not.
 */
export const EXPORT_POLICY = "default-src 'none'; img-src data: https: http:; style-src 'unsafe-inline'; font-src data:";

export function standalonePage(title: string, body: string): string {
  return [
    "<!doctype html>",
    '<html lang="en">',
    "<head>",
    '<meta charset="utf-8">',
    `<meta http-equiv="Content-Security-Policy" content="${EXPORT_POLICY}">`,
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    `<title>${escapeTitle(title)}</title>`,
    "<style>",
    "body { margin: 0; background: #ffffff; }",
    ".md-doc { max-width: 760px; margin: 0 auto; padding: 48px 24px 96px; }",
    ".md-frontmatter, .md-defs { display: none; }",
    documentCss,
    "</style>",
    "</head>",
    "<body>",
    '<article class="md-doc">',
    body,
    "</article>",
    "</body>",
    "</html>",
  ].join("\n") + "\n";
}

const ACTIVE = "script, iframe, frame, object, embed, link, meta, base, form, noscript, template";
const URL_ATTRIBUTES = ["src", "srcset", "href", "poster", "data", "action", "formaction", "background", "xlink:href"];

/** A network address as the URL parser reads it, scheme-relative ones ("//host/…") included. */
function isNetworkAddress(value: string): boolean {
  return isRemoteAddress(value) || /^[\\/]{2}/.test(parsedAddress(value));
}

/**
 * Takes out of the body whatever could run or fetch: active elements, event
 * attributes, and every network address but links and image sources.
 */
export function disarmBody(root: Element): void {
  for (const el of Array.from(root.querySelectorAll(ACTIVE))) el.remove();
  for (const el of Array.from(root.querySelectorAll("*"))) {
    for (const name of el.getAttributeNames()) {
      const lower = name.toLowerCase();
      if (lower.startsWith("on")) {
        el.removeAttribute(name);
        continue;
      }
      if (!URL_ATTRIBUTES.includes(lower)) continue;
      const value = el.getAttribute(name) ?? "";
      const isLink = lower === "href" && el.localName === "a";
      if (addressScheme(value) === "javascript:") el.removeAttribute(name);
      else if (isLink) continue;
      else if (isNetworkAddress(value) && !(el.localName === "img" && lower === "src" && isRemoteAddress(value))) {
        el.removeAttribute(name);
      }
    }
  }
}
