// Plain paragraphs from a raw HTML block: summaries become bold lines, other
// text keeps its line breaks and loses its tags.
import { markdownEngine } from "@/render/engine";

export interface HtmlPiece {
  text: string;
  bold: boolean;
}

const SUMMARY_RE = /<summary\b[^>]*>([\s\S]*?)<\/summary\s*>/gi;
// Elements whose content the page never shows as text (the sanitiser drops
// them or they hold code, styles or form values), an SVG's script included.
const UNSHOWN_RE =
  /<(script|style|template|title|textarea|select|button|object|embed|iframe|noembed|noframes|xmp)\b[^>]*>[\s\S]*?(?:<\/\1\s*>|$)/gi;

function plainLines(html: string): string[] {
  const text = html.replace(/<br\s*\/?>/gi, "\n").replace(/<[^>]*>/g, "");
  return markdownEngine.utils
    .unescapeAll(text)
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "");
}

export function htmlBlockPieces(html: string): HtmlPiece[] {
  const source = html.replace(/<!--[\s\S]*?(?:-->|$)/g, "").replace(UNSHOWN_RE, "");
  const pieces: HtmlPiece[] = [];
  let from = 0;
  SUMMARY_RE.lastIndex = 0;
  for (let m = SUMMARY_RE.exec(source); m; m = SUMMARY_RE.exec(source)) {
    for (const line of plainLines(source.slice(from, m.index))) pieces.push({ text: line, bold: false });
    const summary = plainLines(m[1]).join(" ");
    if (summary !== "") pieces.push({ text: summary, bold: true });
    from = m.index + m[0].length;
  }
  for (const line of plainLines(source.slice(from))) pieces.push({ text: line, bold: false });
  return pieces;
}
