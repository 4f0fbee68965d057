// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { registeredHandlers } from "pagedjs";
import { replaceSlowFilters } from "../paged-filters";

// A content with what the filters act on: white-space runs between blocks,
// alone in an element and inside preformatted text; rules that hide or show
// elements, one element matched by several of them; inline styles.
const CONTENT = `<div class="md-block">  \n  <p>One  <em>two</em>   \n   three</p>\n\n  <p>  </p><pre>  \n  kept  \n</pre>
<table>\n  <thead>\n    <tr><th>a</th></tr>\n  </thead>\n  <tbody>\n    <tr><td>1</td></tr>\n  </tbody>\n</table>
<span style="height: 1em">x</span><span style="display: inline-block">y</span>
<pre class="md-defs">defs</pre><pre class="md-defs shown">shown</pre><div class="md-toc-empty">toc</div></div>   \n   `;

const CSS_RULES: [string, string, boolean][] = [
  [".md-print thead", "table-header-group", false],
  ["pre.md-defs", "none", false],
  [".md-defs.shown", "block", false],
  [".md-toc-empty", "none", false],
  ["p", "block", false],
];

type FilterHandler = {
  displayRules: Record<string, { value: string; selector: string; specificity: number; important: boolean }>;
  filter(content: DocumentFragment): void;
  beforeParsed?(content: DocumentFragment): Promise<void>;
};

function filtersOf(classes: readonly unknown[]): FilterHandler[] {
  const chunker = { hooks: {} }, polisher = { hooks: {} }, caller = { hooks: {} };
  return classes
    .filter((cls) => {
      const proto = (cls as { prototype: Record<string, unknown> }).prototype;
      return typeof proto.filterEmpty === "function" || typeof proto.sortDisplayedSelectors === "function";
    })
    .map((cls) => new (cls as new (...a: unknown[]) => FilterHandler)(chunker, polisher, caller));
}

async function run(handlers: FilterHandler[]): Promise<string> {
  const template = document.createElement("template");
  template.innerHTML = CONTENT;
  const content = template.content;
  for (const handler of handlers) {
    if (handler.displayRules) {
      CSS_RULES.forEach(([selector, value, important], i) => {
        handler.displayRules[selector] = { selector, value, important, specificity: i % 2 };
      });
    }
  }
  for (const handler of handlers) await handler.beforeParsed?.(content);
  for (const handler of handlers) handler.filter(content);
  const box = document.createElement("div");
  box.appendChild(content);
  return box.innerHTML;
}

describe("the paginator's content filters, replaced", () => {
  it("leave the content exactly as the library's own filters do", async () => {
    const own = filtersOf(registeredHandlers);
    expect(own).toHaveLength(2);
    const replaced = [...registeredHandlers];
    replaceSlowFilters(replaced, () => undefined);
    expect(replaced).toHaveLength(registeredHandlers.length);
    const mine = filtersOf(replaced);
    expect(mine.map((h) => h.constructor)).not.toEqual(own.map((h) => h.constructor));

    const expected = await run(own);
    expect(expected).toContain('data-undisplayed="undisplayed"');
    expect(expected).not.toContain("  \n  <p>");
    expect(await run(mine)).toBe(expected);
  });

  it("stop between slices once the layout is cancelled", async () => {
    const replaced = [...registeredHandlers];
    const cancelled = new Error("cancelled");
    replaceSlowFilters(replaced, () => {
      throw cancelled;
    });
    const [whiteSpace] = filtersOf(replaced);
    const template = document.createElement("template");
    template.innerHTML = "<p>a</p>".repeat(20_000);
    await expect(whiteSpace.beforeParsed?.(template.content)).rejects.toBe(cancelled);
  });
});
