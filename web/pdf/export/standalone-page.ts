// The standalone HTML page of an export: the document stylesheet inlined,
// nothing that runs and nothing fetched from the network when it is opened.
import { documentCss } from "@/render/document-css";

export function escapeTitle(title: string): string {
  return title.replace(/&/g, "&amp;").replace(/</g, "&lt;");
}

/**
 * The page's policy: no script at all; pictures only from inside the page,
 * or from the network when the document loads remote images.
 */
export function exportPolicy(remoteImages: boolean): string {
  const images = remoteImages ? "data: https: http:" : "data:";
  return `default-src 'none'; img-src ${images}; style-src 'unsafe-inline'; font-src data:`;
}

export function standalonePage(title: string, body: string, remoteImages: boolean): string {
  return [
    "<!doctype html>",
    '<html lang="en">',
    "<head>",
    '<meta charset="utf-8">',
    `<meta http-equiv="Content-Security-Policy" content="${exportPolicy(remoteImages)}">`,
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

/**
 * Takes out of the body whatever could run or fetch: active elements, event
 * attributes, and every network address but links (and, when the document
 * loads remote images, image sources).
 */
export function disarmBody(root: Element, remoteImages: boolean): void {
  for (const el of Array.from(root.querySelectorAll(ACTIVE))) el.remove();
  for (const el of Array.from(root.querySelectorAll("*"))) {
    for (const name of el.getAttributeNames()) {
      const lower = name.toLowerCase();
      if (lower.startsWith("on")) {
        el.removeAttribute(name);
        continue;
      }
      if (!URL_ATTRIBUTES.includes(lower)) continue;
      const value = (el.getAttribute(name) ?? "").trim();
      const isLink = lower === "href" && el.localName === "a";
      if (/^javascript:/i.test(value)) el.removeAttribute(name);
      else if (isLink) continue;
      else if (/^(?:https?:)?\/\//i.test(value) && !(remoteImages && el.localName === "img" && lower === "src")) {
        el.removeAttribute(name);
      }
    }
  }
}
