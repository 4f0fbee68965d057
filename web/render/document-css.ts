// The document stylesheet: every rendered document (canvas, demo, library
// thumbnails, PDF pages, exports) is styled by this one text, scoped to
// `.md-doc`. It is the Default theme; the other themes and the dark colours
// only change custom properties and a few element rules on top of it.
import { lightTones, toneRules, toneIcon } from "./callout-tones";
import { fontStacks } from "./font-stacks";
import { tickImage } from "./svg-url";
import { documentThemeCss } from "./document-themes";
import { documentDarkCss } from "./document-dark";

export { documentThemes, documentThemeCss, themeSelector } from "./document-themes";
export type { DocumentThemeId } from "./document-themes";
export { documentDarkCss } from "./document-dark";
export { themeBootstrapScript } from "./theme-bootstrap";

const rootVars = `
  --md-font: ${fontStacks.body};
  --md-head: ${fontStacks.head};
  --md-mono: ${fontStacks.mono};
  --md-size: 17px;
  --md-lead: 1.65;
  --md-track: -0.011em;
  --md-gap: calc(var(--md-size) * 1.6);
  --md-ink: #101010;
  --md-soft: #4a4a4a;
  --md-faint: #707070;
  --md-line: #dddddd;
  --md-line-soft: #ebebeb;
  --md-fill: #f7f7f7;
  --md-card: #ffffff;
  --md-card-shadow: 0 0 2px rgb(0 0 0 / 0.24), 0 2px 12px rgb(0 0 0 / 0.02), 0 4px 16px rgb(0 0 0 / 0.02), 0 4px 48px rgb(0 0 0 / 0.02);
  --md-accent: #0048e3;
  --md-accent-soft: rgb(0 72 227 / 0.32);
  --md-mark: #fff5bd;
  --md-tick: ${tickImage("#ffffff")};
  --hl-comment: #707070;
  --hl-keyword: #7c3aed;
  --hl-string: #0c6b3f;
  --hl-number: #b45309;
  --hl-title: #0048e3;
  --hl-attr: #00647a;
  --hl-del: #8e1f0b;`;

const calloutIconRules = (["ok", "magic", "warn", "danger"] as const)
  .map((tone) => `.md-doc .md-callout[data-tone="${tone}"] { --tone-icon: ${toneIcon[tone]}; }`)
  .join("\n");

const base = `
.md-doc {${rootVars}
  font-family: var(--md-font);
  font-size: var(--md-size);
  line-height: var(--md-lead);
  font-weight: 400;
  letter-spacing: var(--md-track);
  color: var(--md-ink);
  overflow-wrap: break-word;
  word-wrap: break-word;
  text-align: left;
}
.md-doc h1, .md-doc h2, .md-doc h3, .md-doc h4, .md-doc h5, .md-doc h6 {
  margin: 0; font-family: var(--md-head); font-weight: 600; color: var(--md-ink); text-wrap: balance;
}
.md-doc h1 { font-size: 2.3em; line-height: 1.12; letter-spacing: -0.035em; margin: 0 0 0.55em; }
.md-doc h2 { font-size: 1.52em; line-height: 1.22; letter-spacing: -0.028em; margin: 1.85em 0 0.5em; }
.md-doc h3 { font-size: 1.2em; line-height: 1.35; letter-spacing: -0.02em; margin: 1.7em 0 0.4em; }
.md-doc h4 { font-size: 1.04em; line-height: 1.4; letter-spacing: -0.015em; margin: 1.6em 0 0.35em; }
.md-doc h5, .md-doc h6 { font-size: 0.9em; line-height: 1.4; color: var(--md-soft); margin: 1.6em 0 0.35em; }
.md-doc p { margin: 0 0 1.15em; text-wrap: pretty; }
.md-doc a {
  color: var(--md-accent); text-decoration: underline; text-decoration-thickness: 1px;
  text-decoration-color: var(--md-accent-soft); text-underline-offset: 0.18em;
}
.md-doc a:hover { text-decoration-color: currentColor; }
.md-doc strong, .md-doc b { font-weight: 600; }
.md-doc ul, .md-doc ol { margin: 0 0 1.15em; padding-left: 1.45em; }
.md-doc ul { list-style: disc; }
.md-doc ol { list-style: decimal; padding-left: max(1.45em, calc(var(--md-ol-digits, 0) * 0.62em + 1.05em)); }
.md-doc ul ul { list-style: circle; }
.md-doc li { margin: 0.35em 0; padding-left: 0.15em; }
.md-doc li > p { margin: 0 0 0.6em; }
.md-doc li > ul, .md-doc li > ol { margin: 0.35em 0 0; }
.md-doc li::marker { color: var(--md-faint); font-variant-numeric: tabular-nums; }
.md-doc .contains-task-list { list-style: none; padding-left: 0; }
/* A block, not a list item: it shows no marker either way, and WebKit lays
   out a long run of list items many times slower than one of blocks. */
.md-doc .task-list-item { display: block; position: relative; padding-left: 1.75em; list-style: none; }
.md-doc .task-list-item-checkbox {
  position: absolute; left: 0; top: calc((var(--md-lead) * 1em - 1.05em) / 2);
  width: 1.05em; height: 1.05em; margin: 0;
  border: 1.5px solid var(--md-faint); border-radius: 0.3em; background-color: var(--md-card);
  appearance: none; -webkit-appearance: none;
  print-color-adjust: exact; -webkit-print-color-adjust: exact;
}
.md-doc .task-list-item-checkbox:checked {
  border-color: var(--md-ink); background-color: var(--md-ink);
  background-image: var(--md-tick); background-size: 86%; background-position: center; background-repeat: no-repeat;
}
.md-doc blockquote {
  margin: var(--md-gap) 0; padding: 0.1em 0 0.1em 1.2em;
  box-shadow: inset 3px 0 0 var(--md-ink); color: var(--md-soft);
}
.md-doc blockquote > :last-child { margin-bottom: 0; }

.md-doc .md-callout {
  ${"--tone-icon: " + toneIcon.info};
  margin: var(--md-gap) 0; padding: 0.95em 1.15em; border-radius: 16px; background: var(--tone-fill);
  box-shadow: none; color: var(--tone-ink); font-size: 0.92em;
  print-color-adjust: exact; -webkit-print-color-adjust: exact;
}
.md-doc .md-callout-title {
  position: relative; display: flex; align-items: center; gap: 0.5em; margin: 0 0 0.25em;
  color: var(--tone-title); font-weight: 600;
}
.md-doc .md-callout-title::before {
  content: ""; flex: none; width: 1.04em; height: 1.04em; border-radius: 50%; background: var(--tone-accent);
}
.md-doc .md-callout-title::after {
  content: ""; position: absolute; left: 0; top: 50%; width: 1.04em; height: 1.04em; transform: translateY(-50%);
  background: var(--tone-glyph);
  -webkit-mask: var(--tone-icon) center / contain no-repeat; mask: var(--tone-icon) center / contain no-repeat;
}
.md-doc .md-callout-title:last-child,
.md-doc .md-callout-title:has(+ p:empty:last-child) { margin-bottom: 0; }
.md-doc .md-callout > :last-child { margin-bottom: 0; }
.md-doc .md-callout p:empty { display: none; }
.md-doc .md-callout a { color: inherit; text-decoration-color: currentColor; }
.md-doc .md-callout :not(pre) > code { background: rgb(255 255 255 / 0.5); box-shadow: none; }

.md-doc hr { height: 1px; margin: 2.6em 0; border: 0; background: var(--md-line); }
.md-doc img { max-width: 100%; height: auto; border-radius: 12px; }
.md-doc img[data-broken], .md-doc .md-blocked {
  display: inline-block; min-width: 220px; padding: 0.9em 1.1em; border-radius: 12px; background: var(--md-fill);
  box-shadow: inset 0 0 0 1px var(--md-line-soft); color: var(--md-faint); font-size: 0.8em; line-height: 1.45;
}
.md-doc .md-blocked { display: inline-flex; flex-direction: column; gap: 0.1em; margin: 0; max-width: 100%; vertical-align: top; }
.md-doc .md-blocked > b { font-weight: 500; color: var(--md-soft); }
.md-doc .md-blocked > span { white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }

.md-doc code, .md-doc kbd, .md-doc pre, .md-doc samp {
  font-family: var(--md-mono); font-variant-ligatures: none; font-feature-settings: "liga" 0, "calt" 0; letter-spacing: 0;
}
.md-doc :not(pre) > code {
  padding: 0.1em 0.34em; border-radius: 6px; background: var(--md-fill);
  box-shadow: inset 0 0 0 1px var(--md-line-soft); font-size: 0.85em;
}
.md-doc kbd {
  display: inline-block; padding: 0 0.45em; border-radius: 5px; background: var(--md-fill);
  box-shadow: inset 0 -1px 0 var(--md-line), inset 0 0 0 1px var(--md-line);
  color: var(--md-soft); font-size: 0.74em; font-weight: 500; line-height: 1.75; vertical-align: 0.1em;
}
.md-doc pre.md-code {
  position: relative; margin: var(--md-gap) 0; padding: 1.15em 1.3em; overflow-x: auto; border-radius: 14px;
  background: var(--md-fill); box-shadow: inset 0 0 0 1px var(--md-line-soft);
  font-size: 0.8em; line-height: 1.65; tab-size: 2; -moz-tab-size: 2;
}
.md-doc pre.md-code > code { padding: 0; background: none; box-shadow: none; font-size: inherit; }
/* The language label sits in a band of its own above the first line, so a long line never runs under it. */
.md-doc pre.md-code[data-lang] { padding-top: 2.2em; }
/* On laid-out pages the paginator cannot carry that band across a page break: the block keeps its usual padding there. */
.pagedjs_page pre.md-code[data-lang] { padding-top: 1.15em; }
.md-doc pre.md-code[data-lang]::before {
  content: attr(data-lang); position: absolute; top: 0.6em; right: 1.1em; line-height: 1.3;
  color: var(--md-faint); font-family: var(--md-font); font-size: 0.86em; font-weight: 500; letter-spacing: 0;
}
.md-doc pre.md-code.md-code-wrap, .md-doc pre.md-code.md-code-wrap > code { white-space: pre-wrap; word-break: break-all; overflow-wrap: anywhere; }
.md-doc pre.md-code-numbered { counter-reset: md-line; }
.md-doc pre.md-code-numbered .md-code-line {
  display: block; position: relative; padding-left: calc(var(--md-code-digits, 2) * 1ch + 1.4em); counter-increment: md-line;
}
.md-doc pre.md-code-numbered .md-code-line::before {
  content: counter(md-line); position: absolute; left: 0; width: calc(var(--md-code-digits, 2) * 1ch);
  text-align: right; color: var(--md-faint); opacity: 0.75; user-select: none;
}
.md-doc pre.md-frontmatter, .md-doc pre.md-defs {
  margin: 0 0 1.15em; padding: 0.7em 1em; overflow-x: auto; border-radius: 12px; background: none;
  box-shadow: inset 0 0 0 1px var(--md-line-soft); color: var(--md-faint); font-size: 0.72em; line-height: 1.6;
}
.md-doc .md-table { margin: 0 0 1.1em; overflow-x: auto; }
.md-doc table { border-collapse: collapse; font-size: 0.9em; line-height: 1.5; font-variant-numeric: tabular-nums; }
.md-doc th, .md-doc td { padding: 7px 12px; border: 1px solid var(--md-line); text-align: left; vertical-align: top; }
.md-doc th { background: var(--md-fill); font-weight: 600; }
.md-doc:not(.md-print) .md-table {
  margin: var(--md-gap) 0; border-radius: 16px; background: var(--md-card); box-shadow: var(--md-card-shadow);
}
.md-doc:not(.md-print) .md-table table { width: 100%; font-size: 0.84em; }
.md-doc:not(.md-print) .md-table th, .md-doc:not(.md-print) .md-table td {
  padding: 0.78em 0.85em; border: 0; border-bottom: 1px solid var(--md-line-soft);
}
.md-doc:not(.md-print) .md-table th {
  padding-top: 0.62em; padding-bottom: 0.62em; border-bottom-color: var(--md-line); background: none;
  color: var(--md-soft); font-size: 0.93em; font-weight: 500; white-space: nowrap;
}
.md-doc:not(.md-print) .md-table tr > :first-child { padding-left: 1.25em; }
.md-doc:not(.md-print) .md-table tr > :last-child { padding-right: 1.25em; }
.md-doc:not(.md-print) .md-table tbody td:first-child { font-weight: 500; }
.md-doc:not(.md-print) .md-table tbody tr:last-child > * { border-bottom: 0; }
.md-doc:not(.md-print) .md-table tbody tr:hover { background: var(--md-fill); }
.md-doc mark { padding: 0.08em 0.25em; border-radius: 5px; background: var(--md-mark); color: inherit; }
.md-doc del, .md-doc s { color: var(--md-faint); }
.md-doc sup, .md-doc sub { font-size: 0.72em; line-height: 0; }
.md-doc p.md-indent { text-indent: 2em; }
.md-doc .md-toc {
  margin: 0 0 1.15em; padding: 0.15em 0 0.15em 1.1em; box-shadow: inset 2px 0 0 var(--md-line);
  font-size: 0.94em; line-height: 1.5;
}
.md-doc .md-toc ul, .md-doc .md-toc ol { list-style: none; margin: 0; padding-left: 1.15em; }
.md-doc .md-toc > ul, .md-doc .md-toc > ol { padding-left: 0; }
.md-doc .md-toc li { margin: 0.3em 0; padding-left: 0; }
.md-doc .md-toc a { color: var(--md-soft); text-decoration: none; }
.md-doc .md-toc > ul > li > a, .md-doc .md-toc > ol > li > a { color: var(--md-ink); font-weight: 500; }
.md-doc .md-toc a:hover { color: var(--md-accent); text-decoration: underline; text-decoration-color: var(--md-accent-soft); }
.md-doc .md-toc-empty { margin: 0; color: var(--md-faint); }
.md-doc video, .md-doc iframe {
  display: block; max-width: 100%; border: 0; border-radius: 12px; background: var(--md-fill);
}
.md-doc iframe { width: 100%; aspect-ratio: 16 / 9; height: auto; }
.md-doc audio { display: block; width: 100%; max-width: 30em; }
.md-doc .footnote-ref a, .md-doc a.footnote-backref { text-decoration: none; font-variant-numeric: tabular-nums; }
.md-doc .footnote-ref a { padding: 0 0.1em; font-weight: 500; }
.md-doc .footnotes-sep { margin-top: 3em; }
.md-doc .footnotes { color: var(--md-soft); font-size: 0.86em; }
.md-doc .footnotes ol, .md-doc .footnotes-list { padding-left: 1.6em; }
.md-doc .md-math { margin: var(--md-gap) 0; padding: 0.2em 0; overflow-x: auto; overflow-y: hidden; text-align: center; }
.md-doc .md-math-eqno { display: flex; align-items: center; justify-content: center; gap: 1.5em; }
.md-doc .md-eqno { color: var(--md-faint); font-size: 0.9em; }
.md-doc .katex { font-size: 1.06em; }
.md-doc .katex-display { margin: 0.4em 0; }
.md-doc .md-mermaid {
  display: flex; align-items: center; justify-content: center; margin: var(--md-gap) 0; padding: 1.5em 1.25em;
  border-radius: 16px; background: var(--md-fill);
  print-color-adjust: exact; -webkit-print-color-adjust: exact;
}
.md-doc .md-mermaid svg { max-width: 100%; height: auto; }
.md-doc .md-mermaid:not([data-rendered]) { color: var(--md-faint); white-space: pre-wrap; text-align: left; }
.md-doc .md-mermaid :is(pre, code) { margin: 0; padding: 0; background: none; box-shadow: none; color: inherit; font-size: 0.8em; }
.md-doc .md-mermaid:not([data-rendered]):not([data-failed]) { color: transparent; max-height: 9em; overflow: hidden; user-select: none; }
.md-doc .md-mermaid:not([data-rendered]):not([data-failed]) * { visibility: hidden; }
.md-doc details {
  margin: var(--md-gap) 0; padding: 0.8em 1.15em; border-radius: 14px; background: var(--md-card); box-shadow: var(--md-card-shadow);
}
.md-doc summary { cursor: pointer; font-weight: 500; }
.md-doc summary::marker { color: var(--md-faint); }
.md-doc details[open] > summary { margin-bottom: 0.6em; }
.md-doc details > :last-child { margin-bottom: 0; }
.md-doc .hljs-comment, .md-doc .hljs-quote, .md-doc .hljs-meta { color: var(--hl-comment); font-style: italic; }
.md-doc .hljs-keyword, .md-doc .hljs-selector-tag, .md-doc .hljs-literal, .md-doc .hljs-doctag { color: var(--hl-keyword); }
.md-doc .hljs-string, .md-doc .hljs-regexp, .md-doc .hljs-addition, .md-doc .hljs-symbol, .md-doc .hljs-bullet { color: var(--hl-string); }
.md-doc .hljs-number, .md-doc .hljs-variable, .md-doc .hljs-template-variable { color: var(--hl-number); }
.md-doc .hljs-title, .md-doc .hljs-section, .md-doc .hljs-name, .md-doc .hljs-selector-id, .md-doc .hljs-selector-class { color: var(--hl-title); }
.md-doc .hljs-attr, .md-doc .hljs-attribute, .md-doc .hljs-built_in, .md-doc .hljs-type, .md-doc .hljs-property { color: var(--hl-attr); }
.md-doc .hljs-deletion { color: var(--hl-del); }
.md-doc .hljs-emphasis { font-style: italic; }
.md-doc .hljs-strong { font-weight: 600; }
`;

/** The document stylesheet (the Default theme in its light colours). */
export const documentCss: string = [base, toneRules(".md-doc", lightTones), calloutIconRules].join("\n").trim() + "\n";

/**
 * What every page head carries in one style element: the stylesheet, the
 * theme rules, then the dark-appearance rules (which must win over the
 * themes' colours; Night, last, wins over them).
 */
export const documentHeadCss: string = documentCss + documentThemeCss + documentDarkCss;
