// Where diagrams are drawn: off the live page. The diagram library draws in
// the page's document unless it is told to isolate the drawing, and anything
// a drawing names (an image shape's picture, a url() in its styles, a picture
// in a label) would be fetched there before the result could be checked. So
// the library draws inside a blank frame of its own (its "sandbox" level),
// held off screen, and before the first stroke that frame gets a content
// policy that lets it fetch nothing but this program's own fonts. The SVG it
// answers is taken out of the frame address it comes wrapped in; the
// sanitiser cleans it before it reaches any document.
/** The part of the diagram library the drawing queue uses, over the queue's options. */
export interface DiagramLibrary<Config> {
  initialize(config: Config): void;
  parse(text: string): Promise<unknown>;
  render(id: string, text: string): Promise<{ svg: string }>;
}

/** The library's render with the container argument the isolated drawing needs. */
export interface IsolatingLibrary<Config> extends DiagramLibrary<Config> {
  render(id: string, text: string, container?: Element): Promise<{ svg: string }>;
}

export const DRAWING_POLICY = "default-src 'none'; style-src 'unsafe-inline'; font-src 'self' data:; img-src data:";

let container: HTMLElement | null = null;
/** The page's @font-face rules, read once: the page's faces do not change. */
let faces: string | null = null;

/** The document's @font-face rules with their addresses made absolute, so the frame draws text in the page's faces. */
function fontFaces(doc: Document): string {
  let css = "";
  for (const sheet of Array.from(doc.styleSheets)) {
    let rules: CSSRuleList;
    try {
      rules = sheet.cssRules;
    } catch {
      continue; // another origin's sheet
    }
    const base = sheet.href ?? doc.baseURI;
    for (const rule of Array.from(rules)) {
      if (!rule.cssText.startsWith("@font-face")) continue;
      css += rule.cssText.replace(/url\(\s*(['"]?)([^'")]+)\1\s*\)/g, (whole, _q: string, address: string) => {
        try {
          return `url("${new URL(address, base).href}")`;
        } catch {
          return whole;
        }
      });
    }
  }
  return css;
}

/** Gives a drawing frame its policy (first) and the page's faces, before anything is drawn in it. */
function lockFrame(frame: HTMLIFrameElement): void {
  const doc = frame.contentDocument;
  if (!doc) return;
  const head = doc.head ?? doc.documentElement.appendChild(doc.createElement("head"));
  const meta = doc.createElement("meta");
  meta.httpEquiv = "Content-Security-Policy";
  meta.content = DRAWING_POLICY;
  head.prepend(meta);
  faces ??= fontFaces(frame.ownerDocument);
  if (faces) {
    const style = doc.createElement("style");
    style.textContent = faces;
    head.append(style);
  }
}

function drawingContainer(): HTMLElement {
  if (container?.isConnected) return container;
  const box = document.createElement("div");
  box.setAttribute("aria-hidden", "true");
  box.style.cssText =
    "position:fixed;left:-12000px;top:0;width:1200px;height:900px;visibility:hidden;pointer-events:none;overflow:hidden;";
  // The library adds its frame synchronously and only draws after its first
  // pause, so this observer (a microtask) always runs first.
  new MutationObserver((records) => {
    for (const record of records) {
      for (const node of Array.from(record.addedNodes)) {
        if (node instanceof HTMLIFrameElement) lockFrame(node);
      }
    }
  }).observe(box, { childList: true });
  document.body.appendChild(box);
  container = box;
  return box;
}

const WRAPPED = /src="data:text\/html;charset=UTF-8;base64,([^"]*)"/;

/** The SVG inside the frame markup the library answers at its sandbox level. */
export function unwrapFrameSvg(markup: string): string {
  const match = WRAPPED.exec(markup);
  if (!match) return markup;
  const bytes = Uint8Array.from(atob(match[1]), (c) => c.charCodeAt(0));
  const page = new TextDecoder().decode(bytes);
  return page.replace(/^<body[^>]*>/, "").replace(/<\/body>\s*$/, "");
}

/**
 * Image shapes measure their picture with `new Image()`, an image of the page
 * itself. While a diagram is drawn that constructor makes images of the
 * locked frame instead (or of a document that loads nothing), so the picture
 * is never fetched and the shape fails to draw.
 */
function withLockedImages<T>(box: HTMLElement, work: () => Promise<T>): Promise<T> {
  const page = window as unknown as { Image: typeof Image };
  const original = page.Image;
  const inert = document.implementation.createHTMLDocument("");
  function LockedImage(width?: number, height?: number): HTMLImageElement {
    const doc = box.querySelector("iframe")?.contentDocument ?? inert;
    const img = doc.createElement("img");
    if (width !== undefined) img.width = width;
    if (height !== undefined) img.height = height;
    return img;
  }
  page.Image = LockedImage as unknown as typeof Image;
  return work().finally(() => {
    page.Image = original;
  });
}

/**
 * Some of the library's drawers (the git graph's) look their drawing up by id
 * in the page's own document, where an isolated drawing never is, and then
 * draw into nothing and fail. While a diagram is drawn, a lookup of exactly
 * its id that finds nothing on the page is answered from the locked frame.
 */
function withFrameLookup<T>(box: HTMLElement, id: string, work: () => Promise<T>): Promise<T> {
  const page = document;
  const own = Object.getOwnPropertyDescriptor(page, "querySelector");
  const wanted = `[id="${id}"]`;
  const lookup = function (this: Document, selector: string): Element | null {
    const found = Document.prototype.querySelector.call(this, selector);
    if (found || selector !== wanted) return found;
    return box.querySelector("iframe")?.contentDocument?.querySelector(selector) ?? null;
  };
  Object.defineProperty(page, "querySelector", { value: lookup, configurable: true, writable: true });
  return work().finally(() => {
    if (own) Object.defineProperty(page, "querySelector", own);
    else delete (page as unknown as Record<string, unknown>).querySelector;
  });
}

/** The library, drawing every diagram in a locked frame off the page. */
export function isolatedLibrary<Config>(library: IsolatingLibrary<Config>): DiagramLibrary<Config> {
  return {
    initialize: (config) => library.initialize(config),
    parse: (text) => library.parse(text),
    async render(id, text) {
      const box = drawingContainer();
      const { svg } = await withLockedImages(box, () => withFrameLookup(box, id, () => library.render(id, text, box)));
      return { svg: unwrapFrameSvg(svg) };
    },
  };
}
