// Local SVG pictures in copies and exports: recognised by their text, cleaned
// like diagram drawings, and carried as a data address of the clean markup.
import { sanitizeSvg } from "@/render/sanitize";

/** Larger files are not taken as pictures: they would be copied whole into every export. */
const SVG_LIMIT = 8 << 20;
const SVG_NS = "http://www.w3.org/2000/svg";

/** The text when the bytes are an SVG document (an optional declaration, comments and doctype before `<svg`). */
export function svgText(bytes: Uint8Array): string | null {
  if (bytes.length === 0 || bytes.length > SVG_LIMIT) return null;
  const text = new TextDecoder().decode(bytes);
  let rest = text.replace(/^\uFEFF/, "").trimStart();
  // Skip what may stand before the root: declarations, comments, a doctype.
  for (let guard = 0; guard < 64 && rest.startsWith("<") && !/^<svg[\s>/]/i.test(rest); guard++) {
    const end = rest.startsWith("<!--") ? rest.indexOf("-->") + 3 : rest.startsWith("<?") || rest.startsWith("<!") ? rest.indexOf(">") + 1 : 0;
    if (end <= 0) return null;
    rest = rest.slice(end).trimStart();
  }
  return /^<svg[\s>/]/i.test(rest) ? rest : null;
}

function base64(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

/** The cleaned SVG markup of the bytes, or null when they are no SVG or nothing is left of it. */
export function cleanSvgMarkup(bytes: Uint8Array): string | null {
  const text = svgText(bytes);
  if (!text) return null;
  const clean = sanitizeSvg(text).trim();
  if (!/^<svg[\s>]/i.test(clean)) return null;
  // A picture on its own needs its namespace, which markup inside a page may leave out.
  const open = clean.slice(0, clean.indexOf(">") + 1);
  return /\sxmlns=/.test(open) ? clean : clean.replace(/^<svg/i, `<svg xmlns="${SVG_NS}"`);
}

/** The bytes as a data address of their cleaned SVG markup, or null. */
export function svgDataUrl(bytes: Uint8Array): string | null {
  const clean = cleanSvgMarkup(bytes);
  return clean ? `data:image/svg+xml;base64,${base64(clean)}` : null;
}
