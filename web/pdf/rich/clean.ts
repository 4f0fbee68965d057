// Clean-up of copied HTML for office programs and mail: no classes, no
// scripts of ours, math as its TeX, tables with borders, code in a mono face.
import { restoreBlockedImages } from "./images";

export const monoFontStack = "Menlo, Consolas, 'Courier New', monospace";
export const keptAttributes: readonly string[] = ["href", "src", "alt", "width", "height", "colspan", "rowspan", "start", "data-remote"];
export const inlineTags: readonly string[] = [
  "A", "STRONG", "B", "EM", "I", "DEL", "S", "CODE", "MARK", "SUP", "SUB", "KBD", "U", "PRE", "UL", "OL", "TABLE", "THEAD", "TBODY", "TR",
];

function replaceWith(el: Element, tag: string, text: string, inner?: string): void {
  const next = el.ownerDocument.createElement(tag);
  if (inner) {
    const child = el.ownerDocument.createElement(inner);
    child.textContent = text;
    next.appendChild(child);
  } else next.textContent = text;
  el.replaceWith(next);
}

function unwrap(el: Element): void {
  el.replaceWith(...Array.from(el.childNodes));
}

export function cleanForOffice(article: HTMLElement): void {
  const all = (selector: string) => Array.from(article.querySelectorAll<HTMLElement>(selector));
  for (const el of all(".md-frontmatter, .md-defs, a.footnote-backref, .tq-hover, .tq-tools, button, .md-mermaid[data-rendered]")) el.remove();
  restoreBlockedImages(article);
  for (const el of all(".katex")) {
    const tex = el.querySelector("annotation")?.textContent ?? el.textContent ?? "";
    replaceWith(el, "code", tex);
  }
  for (const box of all("input.task-list-item-checkbox")) {
    box.replaceWith(article.ownerDocument.createTextNode((box as HTMLInputElement).checked || box.hasAttribute("checked") ? "☑ " : "☐ "));
  }
  for (const el of all(".md-callout-title, summary")) replaceWith(el, "p", el.textContent ?? "", "strong");
  for (const code of all("pre > code")) {
    const last = code.lastChild;
    if (last && last.nodeType === Node.TEXT_NODE && last.textContent?.endsWith("\n")) last.textContent = last.textContent.slice(0, -1);
  }
  for (const a of all("sup.footnote-ref > a")) a.replaceWith(article.ownerDocument.createTextNode(a.textContent ?? ""));
  for (const a of all("a.tq-embed")) a.textContent = a.getAttribute("href") ?? "";
  for (const el of all(".md-table, details")) unwrap(el);

  for (const el of all("*")) {
    const align = el.style.textAlign || el.getAttribute("align") || "left";
    const taskList = el.classList.contains("contains-task-list");
    for (const name of el.getAttributeNames()) if (!keptAttributes.includes(name)) el.removeAttribute(name);
    const tag = el.tagName;
    if (tag === "TABLE") {
      el.setAttribute("style", "border-collapse:collapse");
      el.setAttribute("border", "1");
      el.setAttribute("cellspacing", "0");
      el.setAttribute("cellpadding", "6");
    } else if (tag === "TH" || tag === "TD") {
      el.setAttribute("style", `border:1px solid #a8a8a8;padding:6px 10px;text-align:${align};vertical-align:top`);
    } else if (tag === "PRE") {
      el.setAttribute("style", `font-family:${monoFontStack};font-size:13px;white-space:pre-wrap`);
    } else if (tag === "CODE" && !el.closest("pre")) {
      el.setAttribute("style", `font-family:${monoFontStack}`);
    } else if (taskList) {
      el.setAttribute("style", "list-style-type:none;padding-left:0");
    }
  }
}
