import { createHash } from "node:crypto";
import fc from "fast-check";
import { describe, expect, test, vi } from "vitest";
import { hostileInputs } from "@/render/__tests__/hostile-inputs";
import { damagedInputs } from "./damaged-inputs";
import { updateCheck } from "./incremental-check";
import { checkDocument, type CheckResult } from "./rules";
import { LineIndex } from "./scan";

/** A result in brief: what it counts, and a digest of every finding's words, lines, edits and order. */
function brief(result: CheckResult): string {
  const digest = createHash("sha256").update(JSON.stringify(result)).digest("hex").slice(0, 16);
  return `${result.issues.length} issues, ${result.footnotes.length} notes, ${result.stray.length} markers, ${digest}`;
}

// The findings on texts of the shapes that make a check slow, pinned: the
// check's speed-ups must keep every finding, its words and its order.
describe("findings on hostile shapes stay as they were", () => {
  test.each([...hostileInputs, ...damagedInputs].map((input) => [input.name, input] as const))("%s", (_name, input) => {
    const text = input.make(3_000);
    const mid = text.length >> 1;
    const edited = text.slice(0, mid) + "Z\n\n" + text.slice(mid);
    const previous = updateCheck(null, text);
    expect({
      whole: brief(checkDocument(text)),
      segments: brief(previous),
      edited: brief(updateCheck(previous, edited)),
    }).toMatchSnapshot();
  });
});

// Fences in quotes and list items, opened inside each other and closed or
// left open, in a fixed sample: where a fence's container ends decides its
// close, and a faster way to find that must find the same.
describe("findings on fence drafts stay as they were", () => {
  const fenceLine = fc.constantFrom(
    "```", "```js", "```md", "~~~", "````", "> ```", "> ```js", "> > ```", "- ```", "- ```py", "  ```", "   - ```",
    "> text", "text", "", "  indented", "- item", "> ", "# Heading",
  );
  const drafts = fc.sample(fc.array(fenceLine, { minLength: 1, maxLength: 40 }).map((lines) => lines.join("\n")), { seed: 7, numRuns: 60 });

  test("on a sample of drafts", () => {
    expect(drafts.map((text) => brief(checkDocument(text)))).toMatchSnapshot();
  });

  // An opener holding another, whose depth-counted close lies past a line
  // that ends its quote or list item, or past lines that stay inside it.
  test.each([
    "> ```js\n> ```py\n> ```\ntext outside the quote\n```\n",
    "> ```js\n> ```py\n> ```\n> > deeper\n> ```\n",
    "- ```js\n  ```py\n  ```\nleft of the item\n```\n",
    "- ```js\n  ```py\n  ```\n\n   still in the item\n  ```\n",
    "> - ```md\n>   ```py\n>   ```\n> out of the item\n>   ```\n",
    "- ```js\n  ```py\n  ```\nleft\n  ```\n",
    "> ```js\n> ```py\n> ```\nlazy\n> ```\n",
    "- ```js\n  ```py\n  ```\n  inside\n```\n",
  ])("on %j", (text) => {
    const result = checkDocument(text);
    expect(result.issues.map((i) => [i.rule, i.line, i.title, i.fix.edits])).toMatchSnapshot();
  });
});

// The work a check does, counted rather than timed: each line is read a few
// times whatever the text's size. A rule that looks back over earlier lines
// for each line reads a line as often as the text has lines.
describe("the check reads each line a bounded number of times", () => {
  test.each([...hostileInputs, ...damagedInputs].map((input) => [input.name, input] as const))("%s", (_name, input) => {
    const reads = vi.spyOn(LineIndex.prototype, "at");
    try {
      for (const size of [10_000, 40_000]) {
        reads.mockClear();
        const text = input.make(size);
        checkDocument(text);
        expect(reads.mock.calls.length).toBeLessThanOrEqual(8 * text.split("\n").length);
      }
    } finally {
      reads.mockRestore();
    }
  });
});
