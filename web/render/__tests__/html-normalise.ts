// Canonical form of an HTML fragment for comparing renderings: attributes
// sorted, insignificant white space dropped, and this program's decoration of
// otherwise standard output (code frames, highlight spans, table wrappers,
// heading anchors, layout hints) taken away so that only the structure is compared.
// Needs a DOM: use it from tests that run in the jsdom environment.

const BLOCK = new Set([
  "blockquote", "div", "h1", "h2", "h3", "h4", "h5", "h6", "hr", "li", "ol", "p", "pre", "table",
  "tbody", "td", "th", "thead", "tr", "ul", "section", "nav", "body", "template",
]);

function isDecoration(el: Element): boolean {
  const cls = el.getAttribute("class") ?? "";
  if (el.localName === "div" && cls === "md-table") return true;
  if (el.localName === "span" && /^hljs-/.test(cls)) return true;
  return false;
}

function attrsOf(el: Element): string {
  const out: string[] = [];
  for (const attr of Array.from(el.attributes)) {
    const name = attr.name;
    let value = attr.value;
    if (/^h[1-6]$/.test(el.localName) && name === "id") continue;
    if (name === "data-lang") continue;
    // Layout hints of this program's own (a list's number width, say).
    if (name === "style" && /^--md-[\w-]+:[^;]*$/.test(value)) continue;
    if (name === "class") {
      value = value
        .split(/\s+/)
        .filter((c) => c && !/^(md-|hljs$|language-)/.test(c))
        .join(" ");
      if (!value) continue;
    }
    out.push(`${name}="${value}"`);
  }
  out.sort();
  return out.length ? " " + out.join(" ") : "";
}

function walk(node: Node, inPre: boolean, out: string[]): void {
  node.childNodes.forEach((child) => {
    if (child.nodeType === 3) {
      let text = child.textContent ?? "";
      if (!inPre) {
        text = text.replace(/\s+/g, " ");
        const parent = child.parentNode as Element | null;
        if (text === " " && parent && BLOCK.has(parent.localName ?? "")) return;
      }
      out.push(text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;"));
      return;
    }
    if (child.nodeType === 8) {
      out.push(`<!--${(child as Comment).data}-->`);
      return;
    }
    if (child.nodeType !== 1) return;
    const el = child as Element;
    if (isDecoration(el)) {
      walk(el, inPre, out);
      return;
    }
    const name = el.localName;
    out.push(`<${name}${attrsOf(el)}>`);
    walk(name === "template" ? (el as HTMLTemplateElement).content : el, inPre || name === "pre", out);
    out.push(`</${name}>`);
  });
}

export function normaliseHtml(html: string): string {
  const holder = document.createElement("template");
  holder.innerHTML = html;
  const out: string[] = [];
  walk(holder.content, false, out);
  return out
    .join("")
    .replace(/\s*(<\/?(?:blockquote|div|h[1-6]|hr|li|ol|p|pre|table|tbody|td|th|thead|tr|ul|section|nav)\b[^>]*>)\s*/g, "$1")
    .trim();
}
