// Fixed tables and patterns of the live rendering in editors.

/** Display math on one line, single-dollar math, and \( … \). */
export const inlineMathPattern =
  /\$\$([^$\n]+?)\$\$|\$((?:[^\s\\$]|[^\s$][^$\n]*?[^\s\\$]))\$(?![\d$])|\\\((.+?)\\\)/g;
export const pairedTagPattern = /^<(\/?)(mark|kbd|sub|sup|u|b|i|em|strong|s|del|ins|small)>$/i;
export const lineBreakTagPattern = /^<br\s*\/?>$/i;
export const highlightPattern = /==(?=[^\s=])([^\n]*?[^\s=])==/g;
export const emojiPattern = /(?<!\\):([a-z0-9_+-]+):/g;

/** Empty pairs removed with the deletion that emptied them, in this order. */
export const emptyPairs: readonly string[] = [
  "<mark></mark>",
  "<u></u>",
  "<sub></sub>",
  "<sup></sup>",
  "<kbd></kbd>",
  "****",
  "____",
  "~~~~",
  "====",
  "**",
  "__",
  "``",
];

export type FlowKind = "p" | "h1" | "h2" | "h3" | "h4" | "h5" | "h6" | "list" | "quote" | "hr" | "pre";

export const flowKinds: Readonly<Record<string, FlowKind>> = {
  ATXHeading1: "h1",
  ATXHeading2: "h2",
  ATXHeading3: "h3",
  ATXHeading4: "h4",
  ATXHeading5: "h5",
  ATXHeading6: "h6",
  SetextHeading1: "h1",
  SetextHeading2: "h2",
  BulletList: "list",
  OrderedList: "list",
  Blockquote: "quote",
  HorizontalRule: "hr",
  FencedCode: "pre",
  CodeBlock: "pre",
};

export const headingScale: Readonly<Record<string, number>> = { h1: 2.3, h2: 1.52, h3: 1.2, h4: 1.04, h5: 0.9, h6: 0.9 };

/** [before, after] in units of the document text size. */
export const flowMargins: Readonly<Record<FlowKind, readonly [number, number]>> = {
  p: [0, 1.15],
  h1: [0, 1.265],
  h2: [1.85 * 1.52, 0.76],
  h3: [2.04, 0.48],
  h4: [1.6 * 1.04, 0.364],
  h5: [1.6 * 0.9, 0.315],
  h6: [1.6 * 0.9, 0.315],
  list: [0.35, 1.15],
  quote: [1.6, 1.6],
  hr: [2.6, 2.6],
  pre: [1.6, 1.6],
};

/** Kinds whose gap before them goes below the previous block. */
export const paddedAfterKinds: ReadonlySet<FlowKind> = new Set<FlowKind>(["quote", "pre", "hr"]);

/** Inline nodes skipped (with their children) where they overlap inline math. */
export const mathShadowed: ReadonlySet<string> = new Set([
  "Emphasis",
  "StrongEmphasis",
  "Strikethrough",
  "InlineCode",
  "Link",
  "Image",
  "Autolink",
  "URL",
  "Escape",
  "HTMLTag",
  "Entity",
  "Comment",
  "Superscript",
  "Subscript",
]);

export const rawBlockKinds: ReadonlySet<string> = new Set([
  "HTMLBlock",
  "Table",
  "LinkReference",
  "CommentBlock",
  "ProcessingInstructionBlock",
]);

export function isHeadingFlow(kind: FlowKind): boolean {
  return kind.length === 2 && kind[0] === "h" && kind !== "hr";
}

/** A flow's "before" margin given the kind of the flow above it (null: none). */
export function flowBefore(kind: FlowKind, previous: FlowKind | null, afterHeading = false): number {
  const prevHeading = previous ? isHeadingFlow(previous) : afterHeading;
  if (prevHeading && isHeadingFlow(kind) && kind !== "h1") return 0.9 * headingScale[kind];
  return flowMargins[kind][0];
}
