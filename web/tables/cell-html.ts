/**
 * Rendered inline HTML of the grid's cells, remembered by text. A large
 * table is primed in one pass: the whole table is rendered and sanitised as
 * one block and each cell's HTML read out of it, instead of one sanitiser
 * run per cell.
 */
import { formatTable, type TableModel } from "@/check/table-model";

export interface CellHtml {
  /** The sanitised inline HTML of a cell's text. */
  of(text: string): string;
  /** Renders every cell of the model at once. */
  prime(model: TableModel): void;
}

export function cellHtmlCache(inline: (text: string) => string, preview: (text: string) => string): CellHtml {
  const known = new Map<string, string>();
  return {
    of(text) {
      let html = known.get(text);
      if (html === undefined) {
        html = inline(text);
        known.set(text, html);
      }
      return html;
    },
    prime(model) {
      if (typeof document === "undefined") return;
      const template = document.createElement("template");
      template.innerHTML = preview(formatTable(model));
      const rows = template.content.querySelectorAll("table tr");
      // Only a table read back in the model's own shape is trusted.
      if (rows.length !== model.rows.length) return;
      rows.forEach((tr, i) => {
        const cells = (tr as HTMLTableRowElement).cells;
        if (cells.length !== model.align.length) return;
        model.rows[i].forEach((text, j) => {
          if (!known.has(text) && text.trim() === text) known.set(text, cells[j].innerHTML);
        });
      });
    },
  };
}

/** True when the HTML is plain text that a text node shows the same. */
export function isPlainHtml(html: string): boolean {
  return !/[<&]/.test(html);
}
