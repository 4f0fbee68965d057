import { createHash } from "node:crypto";
import { describe, expect, test } from "vitest";
import { hostileInputs } from "@/render/__tests__/hostile-inputs";
import { damagedInputs } from "./damaged-inputs";
import { updateCheck } from "./incremental-check";
import { checkDocument, type CheckResult } from "./rules";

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
