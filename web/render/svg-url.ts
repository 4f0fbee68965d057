// Small SVG drawings used as CSS images (task ticks, callout icons). They are
// inlined as data addresses so the stylesheet needs no files and works in the
// standalone HTML export as well.

/** A CSS `url(...)` holding an SVG drawing as a data address. */
export function svgUrl(svg: string): string {
  const body = svg
    .replace(/"/g, "'")
    .replace(/%/g, "%25")
    .replace(/#/g, "%23")
    .replace(/</g, "%3C")
    .replace(/>/g, "%3E")
    .replace(/\s+/g, " ");
  return `url("data:image/svg+xml,${body}")`;
}

const SVG_NS = "http://www.w3.org/2000/svg";

/** The check mark of a ticked task box, drawn in `colour`. */
export function tickImage(colour: string): string {
  return svgUrl(
    `<svg xmlns="${SVG_NS}" viewBox="0 0 16 16"><path d="m4 8.4 2.6 2.6L12 5.6" fill="none" stroke="${colour}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/></svg>`,
  );
}

// Callout glyphs are masks: only their shape matters, the colour comes from
// `--tone-glyph`, so one image serves every appearance.
const INFO_ICON = `<svg xmlns="${SVG_NS}" viewBox="0 0 20 20"><circle cx="10" cy="6.1" r="1.4"/><rect x="8.8" y="8.6" width="2.4" height="6.9" rx="1.2"/></svg>`;
const OK_ICON = `<svg xmlns="${SVG_NS}" viewBox="0 0 20 20"><path d="M6.1 10.4l2.7 2.7 5.1-5.4" fill="none" stroke="#000" stroke-width="2.3" stroke-linecap="round" stroke-linejoin="round"/></svg>`;
const BANG_ICON = `<svg xmlns="${SVG_NS}" viewBox="0 0 20 20"><rect x="8.8" y="4.5" width="2.4" height="6.9" rx="1.2"/><circle cx="10" cy="13.9" r="1.4"/></svg>`;

export const calloutIcons = {
  info: svgUrl(INFO_ICON),
  ok: svgUrl(OK_ICON),
  bang: svgUrl(BANG_ICON),
} as const;
