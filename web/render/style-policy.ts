// What a document's own style attributes may do. They may colour, size and
// space their content in its place in the flow, but never take it out of the
// flow, shift it or lay it over other text, and never make it see-through:
// otherwise a document could hide a link or a control of the page under a
// paragraph and have the reader's first click land on it. Everything not
// named here is dropped, one declaration at a time.

const KEPT = new Set([
  "color",
  "background-color",
  "font-family",
  "font-size",
  "font-style",
  "font-weight",
  "font-variant",
  "text-align",
  "text-decoration",
  "text-decoration-line",
  "text-decoration-style",
  "text-decoration-color",
  "text-decoration-thickness",
  "text-underline-offset",
  "text-transform",
  "vertical-align",
  "white-space",
  "word-break",
  "overflow-wrap",
  "line-height",
  "list-style-type",
  "display",
  "float",
  "clear",
  "width",
  "height",
  "min-width",
  "min-height",
  "max-width",
  "max-height",
  "border-collapse",
  "border-radius",
  "border-top-left-radius",
  "border-top-right-radius",
  "border-bottom-left-radius",
  "border-bottom-right-radius",
]);

const SPACING = /^(?:margin|padding)-(?:top|right|bottom|left)$/;
const BORDER = /^border(?:-(?:top|right|bottom|left))?(?:-(?:width|style|color))?$/;
const COLOUR = /color$/;

/** The custom properties the engine writes: a code block's line-number width and an ordered list's number width. */
const ENGINE_PROPERTY = /^--md-(?:code|ol)-digits$/;

// Values that compute from elsewhere or can turn negative or see-through.
const INDIRECT = /var\(|env\(|calc\(|min\(|max\(|clamp\(|attr\(|url\(|expression/i;

function fontSizeKept(value: string): boolean {
  const m = /^(-?[\d.]+)(px|pt|em|rem|%|ex|ch)$/.exec(value);
  if (!m) return /^(?:xx?-small|small|medium|large|xx?x?-large|smaller|larger)$/.test(value);
  const least: Record<string, number> = { px: 6, pt: 5, em: 0.5, rem: 0.5, "%": 50, ex: 1, ch: 1 };
  return Number(m[1]) >= least[m[2]];
}

function opaque(value: string): boolean {
  // Opaque colours serialise as rgb() or a name; anything with alpha as rgba(), a slash or transparent.
  return !/transparent|rgba|hsla|\/|color-mix|currentcolor\s*\/|#(?:[0-9a-f]{4}|[0-9a-f]{8})\b/i.test(value);
}

/** Whether one declaration of a document's style attribute stays. */
export function keptDeclaration(name: string, value: string): boolean {
  const v = value.trim().toLowerCase();
  if (ENGINE_PROPERTY.test(name)) return /^\d{1,3}$/.test(v);
  if (INDIRECT.test(v)) return false;
  if (SPACING.test(name)) return !v.startsWith("-");
  if (BORDER.test(name)) return !/^border(-[a-z]+)?-color$/.test(name) || opaque(v);
  if (!KEPT.has(name)) return false;
  if (name === "font-size") return fontSizeKept(v);
  if (COLOUR.test(name)) return opaque(v);
  return true;
}

export type StyleDeclarations = ReadonlyArray<readonly [name: string, value: string, priority: string]>;

/** The declarations that stay, written out again. */
export function keptStyle(declarations: StyleDeclarations): string {
  return declarations
    .filter(([name, value]) => keptDeclaration(name, value))
    .map(([name, value, priority]) => `${name}: ${value}${priority ? " !" + priority : ""}`)
    .join("; ");
}

let scratch: HTMLElement | null = null;

/** A style attribute's text, read by the browser's own parser, reduced to what a document may do. */
export function filterStyleAttribute(text: string, doc: Document): string {
  scratch ??= doc.createElement("span");
  const style = scratch.style;
  style.cssText = text;
  const declarations: Array<[string, string, string]> = [];
  for (let i = 0; i < style.length; i += 1) {
    const name = style.item(i);
    declarations.push([name, style.getPropertyValue(name), style.getPropertyPriority(name)]);
  }
  style.cssText = "";
  return keptStyle(declarations);
}
