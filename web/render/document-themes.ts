// The document themes. Default is the document stylesheet itself; the others
// are rule sets behind a prefix that matches a screen document inside an
// element carrying the theme class, or a document carrying the class itself.
import { nightTones, toneRules } from "./callout-tones";
import { fontStacks } from "./font-stacks";
import { tickImage } from "./svg-url";

export type DocumentThemeId = "default" | "github" | "gothic" | "newsprint" | "night" | "pixyll" | "whitey";

export const documentThemes: readonly { id: DocumentThemeId; label: string }[] = [
  { id: "default", label: "Default" },
  { id: "github", label: "GitHub" },
  { id: "gothic", label: "Gothic" },
  { id: "newsprint", label: "Newsprint" },
  { id: "night", label: "Night" },
  { id: "pixyll", label: "Pixyll" },
  { id: "whitey", label: "Whitey" },
];

/** The selector prefix of a theme's rules. Night never reaches the print variant. */
export function themeSelector(id: Exclude<DocumentThemeId, "default">): string {
  if (id === "night") {
    return `:root :is(:where(.md-theme-night) .md-doc:not(.md-print), .md-doc.md-theme-night:not(.md-print))`;
  }
  return `:is(:where(.md-theme-${id}) .md-doc:not(.md-print), .md-doc.md-theme-${id})`;
}

/** Prefixes every selector of a comma list (an empty list means the root). */
function under(prefix: string, selectors: string): string {
  if (!selectors.trim()) return prefix;
  return selectors
    .split(",")
    .map((s) => `${prefix} ${s.trim()}`)
    .join(", ");
}

type RuleList = readonly (readonly [selectors: string, body: string])[];

function themeBlock(id: Exclude<DocumentThemeId, "default">, rules: RuleList): string {
  const prefix = themeSelector(id);
  return rules.map(([sel, body]) => `${under(prefix, sel)} { ${body} }`).join("\n");
}

const QUOTE = "blockquote:not(.md-callout)";
const HEADINGS = "h1, h2, h3, h4, h5, h6";

const github: RuleList = [
  [
    "",
    `--md-font: ${fontStacks.github}; --md-head: ${fontStacks.github}; --md-mono: ${fontStacks.githubMono};
     --md-lead: 1.5; --md-track: 0; --md-gap: 1em; --md-ink: #1f2328; --md-soft: #59636e; --md-faint: #6e7781;
     --md-line: #d1d9e0; --md-line-soft: #e5e9ee; --md-fill: #f6f8fa; --md-accent: #0969da; --md-accent-soft: transparent;`,
  ],
  [HEADINGS, "margin: 1.5em 0 0.66em; font-weight: 600; line-height: 1.25; letter-spacing: 0;"],
  ["h1", "font-size: 2em; margin-top: 0;"],
  ["h1, h2", "padding-bottom: 0.3em; border-bottom: 1px solid var(--md-line);"],
  ["h2", "font-size: 1.5em;"],
  ["h3", "font-size: 1.25em;"],
  ["h4", "font-size: 1em;"],
  ["h5", "font-size: 0.875em;"],
  ["h6", "font-size: 0.85em; color: var(--md-faint);"],
  [`p, ul, ol, ${QUOTE}, details, .md-table`, "margin: 0 0 1em;"],
  ["a", "text-decoration: none;"],
  ["a:hover", "text-decoration: underline; text-decoration-color: currentColor;"],
  [QUOTE, "padding: 0 1em; box-shadow: inset 0.25em 0 0 var(--md-line); color: var(--md-soft);"],
  [
    ":not(pre) > code",
    "padding: 0.2em 0.4em; border-radius: 6px; background: rgb(129 139 152 / 0.15); box-shadow: none; font-size: 85%;",
  ],
  ["pre.md-code", "padding: 16px; border-radius: 6px; box-shadow: none; font-size: 85%; line-height: 1.45;"],
  [".md-table", "border-radius: 0; background: none; box-shadow: none;"],
  [".md-table table, table", "width: max-content; max-width: 100%; font-size: 0.94em;"],
  [
    ".md-table th, .md-table td, .md-table tr > :first-child, .md-table tr > :last-child, th, td",
    "padding: 6px 13px; border: 1px solid var(--md-line);",
  ],
  [
    ".md-table th, th",
    "color: var(--md-ink); font-size: 1em; font-weight: 600; white-space: normal; background: none;",
  ],
  [".md-table tbody td:first-child", "font-weight: 400;"],
  [".md-table tbody tr:last-child > *", "border-bottom: 1px solid var(--md-line);"],
  [".md-table tbody tr:nth-child(2n), tbody tr:nth-child(2n)", "background: var(--md-fill);"],
  ["hr", "height: 0.25em; margin: 1.5em 0; background: var(--md-line);"],
  ["img", "border-radius: 0;"],
  [
    ".md-callout",
    "padding: 0.5em 1em; border-radius: 0; background: none; box-shadow: inset 0.25em 0 0 var(--tone-accent); color: var(--md-ink); font-size: 1em;",
  ],
  [".md-callout", "--tone-accent: #0969da; --tone-title: #0969da;"],
  ['.md-callout[data-tone="ok"]', "--tone-accent: #1a7f37; --tone-title: #1a7f37;"],
  ['.md-callout[data-tone="magic"]', "--tone-accent: #8250df; --tone-title: #8250df;"],
  ['.md-callout[data-tone="warn"]', "--tone-accent: #9a6700; --tone-title: #9a6700; --tone-glyph: #ffffff;"],
  ['.md-callout[data-tone="danger"]', "--tone-accent: #d1242f; --tone-title: #d1242f;"],
  [".md-callout :not(pre) > code", "background: rgb(129 139 152 / 0.15);"],
];

const gothic: RuleList = [
  [
    "",
    `--md-font: ${fontStacks.gothic}; --md-head: ${fontStacks.gothicHead}; --md-lead: 1.75; --md-track: 0.005em;
     --md-ink: #2b2b2b; --md-soft: #5c5c5c; --md-faint: #8a8a8a; --md-accent: #b5532f; --md-accent-soft: rgb(181 83 47 / 0.35);`,
  ],
  [HEADINGS, "font-weight: 500; letter-spacing: 0.02em;"],
  ["h1", "font-size: 2.1em; font-weight: 400; letter-spacing: 0.01em;"],
  ["h2", "font-size: 1.12em; font-weight: 600; letter-spacing: 0.14em; text-transform: uppercase;"],
  ["h3", "font-size: 1em; letter-spacing: 0.1em; text-transform: uppercase; color: var(--md-soft);"],
  ["h4, h5, h6", "color: var(--md-soft);"],
  [QUOTE, "padding: 0 1.6em; box-shadow: none; font-style: italic;"],
  [
    `${QUOTE}::before`,
    `content: "\\201C"; float: left; margin: -0.18em 0 0 -0.75em; color: var(--md-accent); font-size: 2.4em; line-height: 1;`,
  ],
  ["hr", "height: 0; border: 0; border-top: 1px dashed var(--md-line); background: none;"],
  ["th, .md-table th", "font-size: 0.78em; letter-spacing: 0.08em; text-transform: uppercase;"],
  ["strong, b", "font-weight: 700;"],
];

const newsprint: RuleList = [
  [
    "",
    `--md-font: ${fontStacks.newsprint}; --md-head: ${fontStacks.newsprintHead}; --md-lead: 1.6; --md-track: 0;
     --md-ink: #1d1b16; --md-soft: #4a463c; --md-faint: #7a7466; --md-line: #cfc8b8; --md-line-soft: #e0dacd;
     --md-fill: #ece7dc; --md-card: #f8f5ee; --md-accent: #1d1b16; --md-accent-soft: rgb(29 27 22 / 0.35);`,
  ],
  ["p", "text-align: justify; hyphens: auto; -webkit-hyphens: auto;"],
  [
    "h1",
    "font-size: 2.4em; font-weight: 700; letter-spacing: -0.01em; text-align: center; padding-bottom: 0.25em; border-bottom: 3px double var(--md-ink);",
  ],
  ["h2", "font-size: 1.45em; font-weight: 700; letter-spacing: 0; padding-bottom: 0.15em; border-bottom: 1px solid var(--md-line);"],
  ["h3", "font-size: 1.15em; font-style: italic; font-weight: 600;"],
  ["h4, h5, h6", "font-variant: small-caps; letter-spacing: 0.04em;"],
  [QUOTE, "padding: 0 2em; box-shadow: none; font-size: 1.04em; font-style: italic;"],
  ["th, .md-table th", "color: var(--md-ink); font-variant: small-caps; font-weight: 600; letter-spacing: 0.04em;"],
  ["hr", "height: 1px; background: var(--md-ink);"],
];

const pixyll: RuleList = [
  [
    "",
    `--md-font: ${fontStacks.pixyll}; --md-head: ${fontStacks.pixyllHead}; --md-lead: 1.8; --md-track: 0;
     --md-ink: #333333; --md-soft: #555555; --md-faint: #888888; --md-accent: #0076df; --md-accent-soft: rgb(0 118 223 / 0.3);`,
  ],
  [HEADINGS, "font-weight: 700; letter-spacing: -0.01em;"],
  ["h1", "font-size: 2.6em; line-height: 1.1; letter-spacing: -0.025em;"],
  ["h2", "font-size: 1.6em;"],
  ["h3", "font-size: 1.25em;"],
  [QUOTE, "padding: 0 1.5em; box-shadow: none; color: var(--md-faint); font-size: 1.15em; font-style: italic;"],
  ["hr", "width: 40%; margin: 3em auto;"],
  [":not(pre) > code", "box-shadow: none;"],
  ["a", "text-decoration-thickness: 2px;"],
];

const whitey: RuleList = [
  [
    "",
    `--md-font: ${fontStacks.whitey}; --md-head: ${fontStacks.whitey}; --md-lead: 1.7; --md-track: 0;
     --md-ink: #222222; --md-soft: #4d4d4d; --md-faint: #8a8a8a; --md-fill: #fafafa;
     --md-accent: #222222; --md-accent-soft: rgb(34 34 34 / 0.3);`,
  ],
  [HEADINGS, "font-weight: 400; letter-spacing: 0.01em;"],
  ["h1", "font-size: 2.2em; font-variant: small-caps; letter-spacing: 0.06em; text-align: center; margin-bottom: 1em;"],
  ["h2", "font-size: 1.4em; font-variant: small-caps; letter-spacing: 0.05em; text-align: center; margin-top: 2.2em;"],
  ["h3", "font-size: 1.15em; font-style: italic;"],
  [QUOTE, "padding: 0 2em; box-shadow: none; font-style: italic; text-align: center;"],
  ["hr", "height: auto; background: none; text-align: center; color: var(--md-faint); font-size: 1.2em; line-height: 1;"],
  ["hr::before", `content: "\\2042";`],
  ["a", "text-decoration-color: var(--md-faint);"],
  ["th, .md-table th", "font-variant: small-caps; font-weight: 600;"],
];

const night: RuleList = [
  [
    "",
    `color-scheme: dark;
     --md-ink: #d7dae0; --md-soft: #aab1bb; --md-faint: #7f8893; --md-line: #3c424b; --md-line-soft: #30353d;
     --md-fill: #2a2f36; --md-card: #262a31;
     --md-card-shadow: 0 0 0 1px rgb(255 255 255 / 0.07), 0 8px 24px -12px rgb(0 0 0 / 0.6);
     --md-accent: #7fb4ff; --md-accent-soft: rgb(127 180 255 / 0.4); --md-mark: #5b4a12; --md-tick: ${tickImage("#1f2329")};
     --hl-comment: #7f8893; --hl-keyword: #c8a6ff; --hl-string: #8fdcaa; --hl-number: #f2b880;
     --hl-title: #7fb4ff; --hl-attr: #80d4f5; --hl-del: #ff9b8f;`,
  ],
  ["h1, h2, h3", "color: #f2f4f7;"],
  [".md-callout :not(pre) > code", "background: rgb(255 255 255 / 0.08);"],
];

// Newsprint and Night colour the page itself when their document is the
// body's own child. Each :has() looks at the body's children alone: WebKit
// matches a :has() whose argument reaches further down (a descendant
// combinator, even inside :is) again over the whole document on every change
// anywhere in it, which made every node the paginator added cost a walk of
// the page. The three forms cover the theme on the document, on the body and
// on the root element, with the same specificity as one rule.
const pageBackground = (id: string, colour: string) =>
  `body:has(> .md-doc.md-theme-${id}:not(.md-print)), ` +
  `body.md-theme-${id}:has(> .md-doc:not(.md-print)), ` +
  `.md-theme-${id} > body:has(> .md-doc:not(.md-print)) { background: ${colour}; }`;
const pageBackgrounds = `
${pageBackground("newsprint", "#f5f2ea")}
.md-doc.md-theme-night:not(.md-print) { background: #1f2329; }
${pageBackground("night", "#1f2329")}
`;

/** The five light themes' rules (Night is part of the dark rules, which it must win over). */
export const documentThemeCss: string =
  [
    themeBlock("github", github),
    themeBlock("gothic", gothic),
    themeBlock("newsprint", newsprint),
    themeBlock("pixyll", pixyll),
    themeBlock("whitey", whitey),
  ].join("\n") + "\n";

/** Night's rules: its properties, callout tones and page colours. */
export const nightThemeCss: string =
  [themeBlock("night", night), toneRules(themeSelector("night"), nightTones), pageBackgrounds.trim()].join("\n") + "\n";
