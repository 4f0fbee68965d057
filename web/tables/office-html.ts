/**
 * The rendered HTML of a table made fit for word processors, mail programs and
 * chat tools: page-only chrome removed, math as its TeX source in code, every
 * attribute but the few they understand dropped, and inline styles for the
 * borders, padding, alignment and code font they would otherwise lose.
 */

import { dropAssetAddresses } from "@/core/asset-addresses";

export const monoFontStack = "Menlo, Consolas, 'Courier New', monospace";

export const keptAttributes: ReadonlySet<string> = new Set([
  "href",
  "src",
  "alt",
  "width",
  "height",
  "colspan",
  "rowspan",
  "start",
  "data-remote",
]);

function unwrap(el: Element): void {
  el.replaceWith(...Array.from(el.childNodes));
}

/** Cleans the contents of `root` in place. */
export function cleanTableForOffice(root: Element): void {
  const doc = root.ownerDocument;
  for (const el of Array.from(root.querySelectorAll(".tq-hover, .tq-tools, button, .md-mermaid[data-rendered]"))) el.remove();
  for (const el of Array.from(root.querySelectorAll(".md-blocked"))) {
    if (el.getAttribute("data-blocked") === "remote") {
      const img = doc.createElement("img");
      img.setAttribute("data-remote", el.getAttribute("data-src") ?? "");
      img.setAttribute("alt", el.getAttribute("data-alt") ?? "");
      el.replaceWith(img);
    } else el.replaceWith(el.getAttribute("data-alt") ?? "");
  }
  for (const el of Array.from(root.querySelectorAll(".katex"))) {
    if (!el.isConnected) continue;
    const code = doc.createElement("code");
    code.textContent = el.querySelector("annotation")?.textContent ?? el.textContent ?? "";
    el.replaceWith(code);
  }
  for (const box of Array.from(root.querySelectorAll("input.task-list-item-checkbox"))) {
    box.replaceWith((box as HTMLInputElement).hasAttribute("checked") ? "☑ " : "☐ ");
  }
  for (const a of Array.from(root.querySelectorAll("sup.footnote-ref > a"))) a.replaceWith(a.textContent ?? "");
  for (const a of Array.from(root.querySelectorAll("a.tq-embed"))) a.textContent = a.getAttribute("href") ?? "";
  for (const el of Array.from(root.querySelectorAll(".md-table"))) unwrap(el);

  for (const el of Array.from(root.querySelectorAll("*"))) {
    const align = (el as HTMLElement).style?.textAlign || "left";
    const taskList = el.classList.contains("contains-task-list");
    for (const name of el.getAttributeNames()) if (!keptAttributes.has(name)) el.removeAttribute(name);
    const tag = el.tagName.toLowerCase();
    if (tag === "table") {
      el.setAttribute("style", "border-collapse:collapse");
      el.setAttribute("border", "1");
      el.setAttribute("cellspacing", "0");
      el.setAttribute("cellpadding", "6");
    } else if (tag === "th" || tag === "td") {
      el.setAttribute("style", `border:1px solid #a8a8a8;padding:6px 10px;text-align:${align};vertical-align:top`);
    } else if (tag === "pre") {
      el.setAttribute("style", `font-family:${monoFontStack};font-size:13px;white-space:pre-wrap`);
    } else if (tag === "code" && !el.closest("pre")) {
      el.setAttribute("style", `font-family:${monoFontStack}`);
    } else if (taskList) {
      el.setAttribute("style", "list-style-type:none;padding-left:0");
    }
  }
}

/** `html` (our own sanitised rendering) cleaned for office programs. */
export function officeTableHtml(html: string): string {
  if (!html) return "";
  const doc = new DOMParser().parseFromString(`<body><div>${html}</div></body>`, "text/html");
  const box = doc.body.firstElementChild!;
  dropAssetAddresses(box);
  cleanTableForOffice(box);
  return box.innerHTML.replaceAll("<img data-remote=", "<img src=");
}
