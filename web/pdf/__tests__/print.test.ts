import { describe, expect, it } from "vitest";
import type { BlockKind } from "@/render/blocks";
import { printBlocks, type PrintBlock } from "../print-blocks";
import { cssString, pageStylesheet, printCss } from "../print-css";
import { PDF_DEFAULTS, type PdfSettings } from "../settings";

function block(kind: BlockKind, line: number, lines = 1): PrintBlock {
  return { kind, line, lines, html: `<x-${kind}>${line}</x-${kind}>` };
}

// The wrappers as a compact outline: "k" opens a keep group.
function outline(html: string): string[] {
  const out: string[] = [];
  const re = /<div class="md-keep">|<div class="md-block" data-kind="(\w+)" data-line="(\d+)">/g;
  for (let m = re.exec(html); m; m = re.exec(html)) out.push(m[1] ? `${m[1]}@${m[2]}` : "keep");
  return out;
}

describe("print blocks", () => {
  it.each<[string, PrintBlock[], string[]]>([
    ["heading with a 14-line paragraph is kept together", [block("heading", 0), block("paragraph", 2, 14)], ["keep", "heading@0", "paragraph@2"]],
    ["a 15-line paragraph is not", [block("heading", 0), block("paragraph", 2, 15)], ["heading@0", "paragraph@2"]],
    ["a table is not", [block("heading", 0), block("table", 2, 3)], ["heading@0", "table@2"]],
    ["list, quote and math are", [block("heading", 0), block("list", 1), block("heading", 3), block("quote", 4), block("heading", 6), block("math", 7)],
      ["keep", "heading@0", "list@1", "keep", "heading@3", "quote@4", "keep", "heading@6", "math@7"]],
    ["heading after heading pairs the second with its paragraph", [block("heading", 0), block("heading", 1), block("paragraph", 2)],
      ["heading@0", "keep", "heading@1", "paragraph@2"]],
    ["a heading at the end stays alone", [block("paragraph", 0), block("heading", 2)], ["paragraph@0", "heading@2"]],
    ["front matter and definitions never reach the pages, even between a heading and its paragraph",
      [block("frontmatter", 0, 3), block("heading", 4), block("definitions", 5), block("paragraph", 6)], ["keep", "heading@4", "paragraph@6"]],
  ])("%s", (_name, blocks, expected) => {
    expect(outline(printBlocks(blocks))).toEqual(expected);
  });

  it("wraps each block's HTML untouched", () => {
    expect(printBlocks([{ kind: "paragraph", line: 7, lines: 1, html: "<p>a &amp; b</p>" }])).toBe(
      '<div class="md-block" data-kind="paragraph" data-line="7"><p>a &amp; b</p></div>',
    );
  });
});

describe("page stylesheet", () => {
  const s = (patch: Partial<PdfSettings>) => ({ ...PDF_DEFAULTS, ...patch });

  it.each<[string, Partial<PdfSettings>, boolean, string, string]>([
    ["A4 portrait in a browser", {}, false, "size: 595.28pt 841.89pt;", "--page-content-height: 966px;"],
    ["A4 portrait on the desktop is 2 pt shorter", {}, true, "size: 595.28pt 839.89pt;", "--page-content-height: 966px;"],
    ["A4 landscape narrow on the desktop", { landscape: true, margin: "narrow" }, true, "size: 841.89pt 593.28pt;", "--page-content-height: 685px;"],
    ["Letter landscape narrow", { paper: "letter", landscape: true, margin: "narrow" }, false, "size: 792pt 612pt;", "--page-content-height: 708px;"],
  ])("%s", (_name, patch, desktop, size, height) => {
    const css = pageStylesheet(s(patch), "T", desktop);
    expect(css).toContain(size);
    expect(css).toContain(`.md-print { ${height} }`);
    expect(css.indexOf("@page")).toBeLessThan(css.indexOf(".md-print"));
  });

  it("has margin boxes only when asked, and no header for an empty title", () => {
    const both = pageStylesheet(s({ margin: "wide" }), "Report", false);
    expect(both).toContain("margin: 72pt;");
    expect(both).toMatch(/@bottom-right \{ content: counter\(page\) " \/ " counter\(pages\); font: 500 7\.5pt "Inter", ui-sans-serif, system-ui, sans-serif; color: #707070; \}/);
    expect(both).toMatch(/@top-left \{ content: "Report"; font: 500 7\.5pt/);
    expect(pageStylesheet(s({}), "", false)).not.toContain("@top-left");
    const none = pageStylesheet(s({ pageNumbers: false, header: false }), "Report", false);
    expect(none).not.toContain("@bottom-right");
    expect(none).not.toContain("@top-left");
  });

  it.each([
    ['Say "hi"\\now\nthen', '"Say \\"hi\\"\\\\now then"'],
    ["carriage\rreturn", '"carriage return"'],
    ["windows\r\nbreak", '"windows break"'],
    ["form\ffeed", '"form feed"'],
  ])("escapes the title %j as a CSS string", (title, expected) => {
    expect(cssString(title)).toBe(expected);
  });

  it("puts the escaped title in the header box", () => {
    expect(pageStylesheet(s({}), 'a"b', false)).toContain('content: "a\\"b";');
  });
});

describe("print rules", () => {
  it.each([
    [".md-print", "--md-size: 10.5pt; --md-lead: 1.6; color-scheme: light; background: #ffffff;"],
    [".md-print .md-mermaid svg, .md-print img", "max-height: var(--page-content-height); width: auto;"],
    ['.md-print[data-tables="compact"] table', "font-size: 0.78em;"],
    ['.md-print[data-tables="fit"] td a', "word-break: break-all;"],
    [".md-print.preset-audit tbody tr:nth-child(even) td", "background: #f7f7f7;"],
    [".md-print.preset-brief", '--md-font: Charter, "Iowan Old Style", "Palatino Linotype", Georgia, serif; --md-head: Charter'],
  ])("%s", (selector, declarations) => {
    expect(printCss).toContain(`${selector} { ${declarations}`);
  });

  it("has no rule for the plain preset and balanced braces", () => {
    expect(printCss).not.toContain("preset-plain");
    expect(printCss.split("{").length).toBe(printCss.split("}").length);
  });
});
