// Colours of the callout tones: fill, title, ink, accent, glyph. Unknown tones
// take the info colours, so the info rule also sits on the bare `.md-callout`.
import { calloutIcons } from "./svg-url";

export type CalloutTone = "info" | "ok" | "magic" | "warn" | "danger";
export type ToneColours = readonly [fill: string, title: string, ink: string, accent: string, glyph: string];

export const calloutToneIds: readonly CalloutTone[] = ["info", "ok", "magic", "warn", "danger"];

export const lightTones: Record<CalloutTone, ToneColours> = {
  info: ["#cdf7ff", "#002d3b", "#01596f", "#00b2e7", "#ffffff"],
  ok: ["#e6fdd4", "#0b2500", "#214b03", "#2f9e00", "#ffffff"],
  magic: ["#ede6fe", "#200071", "#3b1f9c", "#7852f9", "#ffffff"],
  warn: ["#fff5bd", "#332400", "#574100", "#ffd400", "#332400"],
  danger: ["#ffe6e5", "#390000", "#7e100c", "#ed0000", "#ffffff"],
};

export const darkTones: Record<CalloutTone, ToneColours> = {
  info: ["#10324a", "#c9f3ff", "#8ee6ff", "#22c3f2", "#06222e"],
  ok: ["#1b3320", "#d4f7bd", "#b6f58c", "#45cf00", "#0b2500"],
  magic: ["#26213d", "#e6deff", "#d9ccff", "#9b80ff", "#140a3d"],
  warn: ["#35301f", "#fff0a8", "#ffe766", "#ffd400", "#332400"],
  danger: ["#3a2024", "#ffd1cc", "#ffb4ac", "#ff4d4d", "#390000"],
};

export const nightTones: Record<CalloutTone, ToneColours> = {
  info: ["#183244", "#c9f3ff", "#9fe3f7", "#22c3f2", "#06222e"],
  ok: ["#1d3322", "#d4f7bd", "#b6f58c", "#45cf00", "#0b2500"],
  magic: ["#29243f", "#e6deff", "#d9ccff", "#9b80ff", "#140a3d"],
  warn: ["#36311f", "#fff0a8", "#ffe766", "#ffd400", "#332400"],
  danger: ["#3b2126", "#ffd1cc", "#ffb4ac", "#ff4d4d", "#390000"],
};

export const toneIcon: Record<CalloutTone, string> = {
  info: calloutIcons.info,
  ok: calloutIcons.ok,
  magic: calloutIcons.bang,
  warn: calloutIcons.bang,
  danger: calloutIcons.bang,
};

function toneDecls([fill, title, ink, accent, glyph]: ToneColours): string {
  return `--tone-fill: ${fill}; --tone-title: ${title}; --tone-ink: ${ink}; --tone-accent: ${accent}; --tone-glyph: ${glyph};`;
}

/**
 * Rules setting the tone colours on callouts under `scope` (a selector that
 * ends at the document root). Info is written on the bare callout so that
 * callouts without a known tone look like info.
 */
export function toneRules(scope: string, tones: Record<CalloutTone, ToneColours>): string {
  return calloutToneIds
    .map((tone) => {
      const sel = tone === "info" ? `${scope} .md-callout` : `${scope} .md-callout[data-tone="${tone}"]`;
      return `${sel} { ${toneDecls(tones[tone])} }`;
    })
    .join("\n");
}
