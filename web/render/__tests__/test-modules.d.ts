// Shapes of the dev packages the rendering tests read.
declare module "commonmark-spec" {
  const commonmark: {
    text: string;
    tests: Array<{ markdown: string; html: string; section: string; number: number }>;
  };
  export default commonmark;
}

declare module "markdown-it-mark" {
  import type MarkdownIt from "markdown-it";
  const plugin: (md: MarkdownIt) => void;
  export default plugin;
}

declare module "markdown-it-sup" {
  import type MarkdownIt from "markdown-it";
  const plugin: (md: MarkdownIt) => void;
  export default plugin;
}

declare module "markdown-it-sub" {
  import type MarkdownIt from "markdown-it";
  const plugin: (md: MarkdownIt) => void;
  export default plugin;
}
