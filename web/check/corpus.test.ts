import { describe, expect, test } from "vitest";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { repairDocument } from "./repair";
import { checkDocument } from "./rules";

// Real Markdown written by people (documentation shipped in npm packages,
// gathered by corpus/collect.mjs): the repair must give every document back
// as it was, except a closing fence for a last fence that never closes.

const folder = path.join(path.dirname(fileURLToPath(import.meta.url)), "corpus", "docs");
const names = fs.readdirSync(folder).filter((n) => n.endsWith(".md")).sort();

const CLOSING_FENCE = /^[ \t]*(?:>[ \t]*)*(?:`{3,}|~{3,})$/;

/** What changed, as the first differing lines; null when the change is the one allowed. */
function unexpectedChange(text: string, repaired: string): string | null {
  if (repaired === text) return null;
  const a = text.split("\n");
  const b = repaired.split("\n");
  let first = 0;
  while (first < a.length && a[first] === b[first]) first++;
  let lastA = a.length - 1;
  let lastB = b.length - 1;
  while (lastA >= first && lastB >= first && a[lastA] === b[lastB]) {
    lastA--;
    lastB--;
  }
  const inserted = b.slice(first, lastB + 1);
  const closesLastFence =
    lastA < first &&
    inserted.length === 1 &&
    CLOSING_FENCE.test(inserted[0]) &&
    checkDocument(text).issues.every((i) => i.rule === "fence-unclosed");
  if (closesLastFence) return null;
  const show = (lines: string[], sign: string) => lines.slice(0, 4).map((l) => `  ${sign} ${l}`).join("\n");
  return `line ${first + 1}:\n${show(a.slice(first, lastA + 1), "-")}\n${show(inserted, "+")}`;
}

describe("real documents come back unchanged", () => {
  test(`${names.length} documents`, () => {
    expect(names.length).toBeGreaterThan(250);
    const changes: string[] = [];
    for (const name of names) {
      const text = fs.readFileSync(path.join(folder, name), "utf8").replace(/\r\n?/g, "\n");
      const change = unexpectedChange(text, repairDocument(text));
      if (change) changes.push(`${name} (${checkDocument(text).issues.map((i) => i.rule).join(", ")}) ${change}`);
    }
    if (changes.length) console.log(changes.join("\n\n"));
    expect(changes).toEqual([]);
  });
});
