/**
 * What the Markdown engine itself makes of footnotes, asked only when the line
 * scan is about to call a reference unresolved. The scan cannot follow every
 * container (lazy quote lines, list items, indented fences), and removing a
 * reference the page would have linked loses the writer's footnote, so the
 * engine's own block parse has the last word.
 */
import MarkdownIt from "markdown-it";
import footnote from "markdown-it-footnote";
import frontMatter from "markdown-it-front-matter";

export interface EngineFootnotes {
  /** Labels the footnote plug-in records as defined. */
  defined: Set<string>;
  /** Lines the engine shows literally (code, raw HTML, front matter): 1 for each such line. */
  literal: Uint8Array;
}

let blockOnly: MarkdownIt | null = null;

function engine(): MarkdownIt {
  if (blockOnly) return blockOnly;
  const md = new MarkdownIt({ html: true });
  md.use(footnote);
  md.use(frontMatter, () => {});
  // Definitions are block-level: the inline pass and everything after it are
  // not needed to know which labels resolve.
  md.core.ruler.disable(["inline", "linkify", "replacements", "smartquotes", "text_join", "footnote_tail"], true);
  blockOnly = md;
  return md;
}

const literalTokens = new Set(["code_block", "fence", "html_block", "front_matter"]);

/** `inside`: the text comes from further down a longer one, so it opens with no front matter. */
export function engineFootnotes(text: string, lineCount: number, inside = false): EngineFootnotes {
  const env: { footnotes?: { refs?: Record<string, number> } } = {};
  // A blank line before the text reads it as it reads below other blocks.
  const shift = inside ? 1 : 0;
  const tokens = engine().parse(inside ? "\n" + text : text, env);
  const defined = new Set<string>();
  for (const key of Object.keys(env.footnotes?.refs ?? {})) defined.add(key.slice(1));
  const literal = new Uint8Array(lineCount);
  for (const t of tokens) {
    if (!literalTokens.has(t.type) || !t.map) continue;
    const end = Math.min(t.map[1] - shift, lineCount);
    for (let i = Math.max(t.map[0] - shift, 0); i < end; i++) literal[i] = 1;
  }
  return { defined, literal };
}
