import type { Extension } from "@codemirror/state";
import { markdown, markdownLanguage } from "@codemirror/lang-markdown";
import { Emoji, Subscript, Superscript } from "@lezer/markdown";

/** The prose editor's Markdown: GitHub flavour with sub/superscript and emoji, no own keys or tag completion. */
export function blockMarkdown(): Extension {
  return markdown({
    base: markdownLanguage,
    extensions: [Subscript, Superscript, Emoji],
    addKeymap: false,
    completeHTMLTags: false,
  });
}
