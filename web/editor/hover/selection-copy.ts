// Copying rendered text keeps its formatting: the selected part of the
// article as HTML, wrapped in the inline ancestors it was cut out of, so part
// of a bold phrase stays bold and part of a table row stays a row.
import { inlineTags } from "@/pdf/rich/clean";
import { setRichClipboard } from "@/pdf/rich/clipboard";

const inline = new Set(inlineTags);

/** The HTML of `range` clipped to `article`, or null when they do not meet. */
export function selectionHtml(range: Range, article: Element): string | null {
  if (!range.intersectsNode(article)) return null;
  const clipped = range.cloneRange();
  const doc = article.ownerDocument;
  const whole = doc.createRange();
  whole.selectNodeContents(article);
  if (clipped.compareBoundaryPoints(Range.START_TO_START, whole) < 0) clipped.setStart(article, 0);
  if (clipped.compareBoundaryPoints(Range.END_TO_END, whole) > 0) clipped.setEnd(article, article.childNodes.length);
  let contents: Node = clipped.cloneContents();
  const common = clipped.commonAncestorContainer;
  let node: Node | null = common instanceof Element ? common : common.parentElement;
  while (node && node !== article && node instanceof Element && inline.has(node.tagName)) {
    const shell = node.cloneNode(false);
    shell.appendChild(contents);
    contents = shell;
    node = node.parentElement;
  }
  const holder = doc.createElement("div");
  holder.appendChild(contents);
  return holder.innerHTML;
}

function inEditorOrField(el: Element | null): boolean {
  return !!el?.closest(".tq-edit, input, textarea, [contenteditable='true']");
}

/** The document's copy event: a selection of the article goes out as rich HTML beside its text. */
export function copyRenderedSelection(event: ClipboardEvent, article: Element | null): void {
  if (!article || !event.clipboardData) return;
  if (inEditorOrField(document.activeElement)) return;
  const selection = window.getSelection();
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return;
  const html = selectionHtml(selection.getRangeAt(0), article);
  if (html === null) return;
  event.preventDefault();
  setRichClipboard(event.clipboardData, html, selection.toString());
}
