import { describe, expect, test } from "vitest";
import { createRequire } from "node:module";
import MarkdownIt from "markdown-it";
import { repairDocument } from "./repair";

const require = createRequire(import.meta.url);
const spec = require("commonmark-spec") as { tests: { markdown: string; number: number; section: string }[] };
// The examples write tabs as "→".
const examples = spec.tests.map((t) => ({ ...t, markdown: t.markdown.replace(/→/g, "\t") }));

/**
 * CommonMark examples are hand-written Markdown, not assistant drafts: any
 * repair on them is a false positive unless it leaves the rendering as it was.
 * The ones the repair does change, each reviewed:
 *  - 126 "```" alone: an empty code block left open; its close follows it.
 *  - 127 "`````" then "```", "aaa": a fence left open to the end of the
 *    document; the close goes after the last line, the code block is the same.
 *  - 128 "> ```", "> aaa", "", "bbb": the fence ends with its block quote;
 *    the close goes inside the quote after "> aaa", "bbb" stays a paragraph.
 *  - 139 "~~~~~~", "aaa", "~~~ ~~": "~~~ ~~" has an info and does not close;
 *    the close goes after the last line, the code block is the same.
 *  - 237 "> ```", "foo", "```": the quoted fence ends with the quote and the
 *    last fence runs to the end; both get their close, nothing moves.
 */
const changedOnPurpose = [126, 127, 128, 139, 237];

const md = new MarkdownIt("commonmark");

describe("CommonMark 0.31.2 examples", () => {
  test("only the reviewed examples change", () => {
    const changed = examples.filter((e) => repairDocument(e.markdown) !== e.markdown).map((e) => e.number);
    expect(changed).toEqual(changedOnPurpose);
  });

  test.each(changedOnPurpose)("example %i renders the same after the repair", (n) => {
    const { markdown } = examples.find((e) => e.number === n)!;
    expect(md.render(repairDocument(markdown))).toBe(md.render(markdown));
  });
});
