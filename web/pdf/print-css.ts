// Print rules of the paged article and the per-layout page stylesheet.
// The print rules reach the document only through the layout's stylesheet.
import { isDesktop } from "@/core/bridge";
import { pageGeometryFor } from "./geometry";
import type { PdfSettings } from "./settings";

/** Room past each page's content in the paginator's run, in CSS pixels: wider content stays on its page, cut. */
export const PAGE_GAP_PX = 50_000;

type Rule = readonly [selector: string, declarations: string];

function rules(list: readonly Rule[]): string {
  return list.map(([selector, declarations]) => `${selector} { ${declarations} }`).join("\n");
}

/**
 * Static instances of the shipped faces, for pages: a PDF embeds them as real
 * font subsets whose text reads back, where it draws a variable face's glyphs
 * as pictures without text.
 */
export const PRINT_SANS = '"Inter", ui-sans-serif, system-ui, sans-serif';
const printFaces = '--md-sans-face: "Inter"; --md-head-face: "Geist";';

const general: Rule[] = [
  [".md-print", `--md-size: 10.5pt; --md-lead: 1.6; color-scheme: light; background: #ffffff; ${printFaces}`],
  // The desktop's PDF writer finds a glyph's character through the font's
  // character map, which holds no tabular figure: with them the figures (and
  // the brackets and signs the feature swaps too) would print without text.
  [
    ".md-doc.md-print table, .md-doc.md-print li::marker, .md-doc.md-print .footnote-ref a, .md-doc.md-print a.footnote-backref",
    "font-variant-numeric: normal;",
  ],
  // A drawing names its face itself; on a page it takes the static one.
  [".md-print .md-mermaid svg, .md-print .md-mermaid svg *", `font-family: ${PRINT_SANS} !important;`],
  [".md-print pre.md-code", "overflow: visible; white-space: pre-wrap; overflow-wrap: anywhere;"],
  [".md-print .md-table, .md-print .md-math", "overflow: visible;"],
  [".md-print table", "width: 100%;"],
  [".md-print thead", "display: table-header-group;"],
  [
    ".md-print tr, .md-print img, .md-print .md-mermaid, .md-print .md-keep, .md-print blockquote, .md-print details",
    "break-inside: avoid;",
  ],
  [".md-print h1, .md-print h2, .md-print h3, .md-print h4", "break-after: avoid;"],
  [".md-print .md-mermaid", "padding: 0; background: none;"],
  [".md-print details", "box-shadow: inset 0 0 0 1px var(--md-line);"],
  [".md-print .md-mermaid svg, .md-print img", "max-height: var(--page-content-height); width: auto;"],
  [".md-print pre.md-frontmatter, .md-print pre.md-defs, .md-print .md-toc-empty", "display: none;"],
];

// The paginator ends each page itself and takes off what runs past its end;
// the engine then must leave the lines kept on the page where they are. A
// code block cut there keeps the line break that ends its last line, so a
// blank line ran past the page's end, and the engine moved the last code
// line after it to leave two lines there (no widow): printed nowhere.
// Pages sit far apart in the paginator's run, so a table wider than the
// page reaches its cut at the right edge long before the next page begins
// and stays whole on its page.
const paging: Rule[] = [
  [".md-print pre", "widows: 1;"],
  [".pagedjs_pages", `--pagedjs-column-gap-offset: ${PAGE_GAP_PX}px;`],
];

const tableModes: Rule[] = [
  ['.md-print[data-tables="compact"] table', "font-size: 0.78em;"],
  ['.md-print[data-tables="compact"] th, .md-print[data-tables="compact"] td', "padding: 4px 6px;"],
  ['.md-print[data-tables="fit"] th, .md-print[data-tables="fit"] td', "padding: 0.35em 0.5em;"],
  ['.md-print[data-tables="fit"] td a', "word-break: break-all;"],
];

const serif = 'Charter, "Iowan Old Style", "Palatino Linotype", Georgia, serif';

const presets: Rule[] = [
  [".md-print.preset-report h1", "padding-bottom: 0.4em; border-bottom: 2px solid #2563ff;"],
  [".md-print.preset-report h2", "margin-top: 1.9em;"],
  [".md-print.preset-report th", "background: #eef3ff; border-color: #cfdcff; color: #00308f;"],
  [".md-print.preset-report td", "border-color: #e3e6ee;"],
  [".md-print.preset-report blockquote:not(.md-callout)", "box-shadow: inset 3px 0 0 #2563ff;"],
  [".md-print.preset-brief", `--md-font: ${serif}; --md-head: ${serif}; --md-size: 11pt; --md-lead: 1.55; --md-track: 0;`],
  [".md-print.preset-brief h1", "font-size: 1.9em; letter-spacing: -0.01em; text-align: center; margin-bottom: 0.9em;"],
  [".md-print.preset-brief h2", "font-size: 1.3em; letter-spacing: 0;"],
  [".md-print.preset-brief h3", "font-size: 1.08em; letter-spacing: 0; font-style: italic; font-weight: 500;"],
  [".md-print.preset-brief p", "text-align: justify; hyphens: auto;"],
  [".md-print.preset-brief th, .md-print.preset-brief td", "border-width: 0 0 1px;"],
  [".md-print.preset-brief th", "background: none; border-bottom: 1.5px solid #101010;"],
  [".md-print.preset-brief .footnotes", "font-size: 0.82em;"],
  [".md-print.preset-audit", "--md-size: 9.5pt; --md-lead: 1.5;"],
  [".md-print.preset-audit h1", "font-size: 1.8em;"],
  [".md-print.preset-audit h2", "font-size: 1.25em; padding: 0.3em 0.6em; background: #101010; color: #ffffff; border-radius: 4px;"],
  [".md-print.preset-audit table", "font-size: 0.86em;"],
  [".md-print.preset-audit th", "background: #101010; border-color: #101010; color: #ffffff;"],
  [".md-print.preset-audit tbody tr:nth-child(even) td", "background: #f7f7f7;"],
  [".md-print.preset-audit td", "border-color: #e3e3e3;"],
];

export const printCss: string = [rules(general), rules(paging), rules(tableModes), rules(presets)].join("\n") + "\n";

const marginBoxStyle = `font: 500 7.5pt ${PRINT_SANS}; color: #707070;`;

/**
 * A title as a CSS string: backslashes doubled, quotes escaped, and every
 * line break (LF, CR, CRLF, FF) a space, since a raw one ends the string.
 */
export function cssString(text: string): string {
  return `"${text.replace(/\\/g, "\\\\").replace(/"/g, '\\"').replace(/\r\n|[\n\r\f]/g, " ")}"`;
}

// Points keep their fractions but lose the float noise of subtraction.
function pt(value: number): string {
  return `${Number(value.toFixed(4))}pt`;
}

/**
 * The `@page` rule and the content-height variable for one layout. The
 * desktop page is 2 pt shorter than the paper it prints on, so the host's
 * rounding never spills a page onto a second sheet.
 */
export function pageStylesheet(settings: PdfSettings, title: string, desktop: boolean = isDesktop()): string {
  const g = pageGeometryFor(settings);
  const height = desktop ? g.heightPt - 2 : g.heightPt;
  const lines = [`@page {`, `  size: ${pt(g.widthPt)} ${pt(height)};`, `  margin: ${pt(g.marginPt)};`];
  if (settings.pageNumbers) {
    lines.push(`  @bottom-right { content: counter(page) " / " counter(pages); ${marginBoxStyle} }`);
  }
  if (settings.header && title !== "") {
    lines.push(`  @top-left { content: ${cssString(title)}; ${marginBoxStyle} }`);
  }
  lines.push(`}`);
  lines.push(`.md-print { --page-content-height: ${Math.floor(g.contentHeightPx - 12)}px; }`);
  return lines.join("\n") + "\n";
}
