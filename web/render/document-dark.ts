// Colours of documents on screen under the dark appearance, and the Night
// theme. They only ever reach the screen variant, so PDF pages, rich copies
// and exports keep their light print colours.
import { darkTones, toneRules } from "./callout-tones";
import { nightThemeCss, themeSelector } from "./document-themes";
import { tickImage } from "./svg-url";

const DARK = `[data-theme="dark"] .md-doc:not(.md-print)`;

const darkProps = `${DARK} {
  --md-ink: #ededed; --md-soft: #b4b4b4; --md-faint: #8f8f8f; --md-line: #3a3a3a; --md-line-soft: #2c2c2c;
  --md-fill: #202020; --md-card: #1f1f1f; --md-card-shadow: 0 0 0 1px #ffffff14, 0 8px 24px -12px #0009;
  --md-accent: #8fb0ff; --md-accent-soft: #8fb0ff66; --md-mark: #4a3d06; --md-tick: ${tickImage("#101010")};
  --hl-comment: #8f8f8f; --hl-keyword: #c4a7ff; --hl-string: #7ee2a8; --hl-number: #f5b971;
  --hl-title: #8fb0ff; --hl-attr: #7dd3fc; --hl-del: #ff9b8f;
}
${DARK} .md-callout :not(pre) > code { background: #ffffff14; }`;

// Themes whose light accent would vanish on a dark page take a lighter one.
const darkAccents = `[data-theme="dark"] ${themeSelector("gothic")} { --md-accent: #f0936b; --md-accent-soft: rgb(240 147 107 / 0.4); }
[data-theme="dark"] ${themeSelector("newsprint")}, [data-theme="dark"] ${themeSelector("whitey")} { --md-accent: var(--md-ink); --md-accent-soft: rgb(237 237 237 / 0.35); }`;

/** Dark-appearance rules followed by Night's, which win over them. */
export const documentDarkCss: string = [darkProps, toneRules(DARK, darkTones), darkAccents, nightThemeCss].join("\n") + "\n";
