import { describe, expect, test } from "vitest";
import { repairDocument } from "./repair";
import { applyLineEdits, checkDocument } from "./rules";

const doc = (...lines: string[]) => lines.join("\n");

/** The text after exactly one pass: every fix of the first check applied together. */
const onePass = (text: string) =>
  applyLineEdits(
    text,
    checkDocument(text).issues.flatMap((i) => i.fix.edits),
  );

describe("repairDocument", () => {
  test.each([
    ["empty", ""],
    ["clean", doc("# Title", "", "Text with 【重要】 and [^1].", "", "[^1]: Source", "")],
  ])("a %s text comes back unchanged", (_, text) => {
    expect(repairDocument(text)).toBe(text);
  });

  test("a draft with a marker, a tag, a lost footnote and a nested block is repaired in one pass", () => {
    const text = doc(
      "# Plan",
      "",
      "Revenue rose 12% 【4†source】.",
      "See the [report](https://example.org/r?utm_source=chatgpt.com).",
      "",
      "Sources differ[^3].",
      "",
      "```markdown",
      "## Config",
      "```json",
      '{ "a": 1 }',
      "```",
      "Done.",
      "```",
      "",
    );
    const repaired = repairDocument(text);
    expect(repaired).toBe(
      doc(
        "# Plan",
        "",
        "Revenue rose 12%.",
        "See the [report](https://example.org/r).",
        "",
        "Sources differ.",
        "",
        "````markdown",
        "## Config",
        "```json",
        '{ "a": 1 }',
        "```",
        "Done.",
        "````",
        "",
      ),
    );
    expect(onePass(text)).toBe(repaired);
    expect(checkDocument(repaired).issues).toEqual([]);
  });

  test("a wrapped document with a short divider row is repaired in one pass", () => {
    const text = doc("```markdown", "# Report", "", "| a | b | c |", "|---|---|", "| 1 | 2 | 3 |", "```");
    const expected = doc("# Report", "", "| a | b | c |", "| --- | --- | --- |", "| 1 | 2 | 3 |");
    expect(onePass(text)).toBe(expected);
    expect(repairDocument(text)).toBe(expected);
  });

  test("fixes on adjacent lines take two passes and give the same result as both at once", () => {
    const text = doc("Fact 【1†a】.", "[link](https://x.org/?utm_source=claude)");
    expect(repairDocument(text)).toBe(doc("Fact.", "[link](https://x.org/)"));
    expect(onePass(text)).toBe(repairDocument(text));
  });

  test("stops after twenty passes", () => {
    const line = Array.from({ length: 25 }, (_, i) => `![${i}](sandbox:/mnt/data/${i}.png)`).join(" ");
    const repaired = repairDocument(line);
    expect(repaired.match(/!\[/g)).toHaveLength(5);
    // The spaces between the removed images stay: only the images go.
    expect(repaired).toBe(" ".repeat(20) + line.slice(line.indexOf("![20]")));
  });

  test("tables widen instead of losing cells, and short rows are padded", () => {
    const text = doc("| a | b |", "|---|---|", "| 1 | 2 | 3 |", "| 1 | 2 |", "| 1 |", "| 1 | 2 |");
    expect(repairDocument(text)).toBe(
      doc("| a | b |   |", "|---|--- | --- |", "| 1 | 2 | 3 |", "| 1 | 2 |", "| 1 |   |", "| 1 | 2 |"),
    );
  });

  // Links written as HTML carry "&amp;" between parameters: the tag goes with
  // its own separator and every other parameter keeps its name and value.
  test.each([
    [
      '<a href="https://example.org/queue-report?utm_source=openai&amp;lang=en">Queue report</a>',
      '<a href="https://example.org/queue-report?lang=en">Queue report</a>',
    ],
    [
      '<a href="https://example.org/tariffs?region=north&amp;utm_source=perplexity">Tariffs</a>',
      '<a href="https://example.org/tariffs?region=north">Tariffs</a>',
    ],
    [
      '<a href="https://example.org/p?a=1&amp;utm_source=chatgpt.com&amp;b=2#top">P</a> and <img src="https://example.org/i.png?utm_source=claude&amp;w=64" alt="">',
      '<a href="https://example.org/p?a=1&amp;b=2#top">P</a> and <img src="https://example.org/i.png?w=64" alt="">',
    ],
    ["[a](https://example.org/?utm_source=openai&amp;utm_source=claude&amp;x=1)", "[a](https://example.org/?x=1)"],
  ])("a tracking tag beside an HTML-escaped separator: %j", (line, repaired) => {
    const text = doc("Links:", "", line, "");
    expect(repairDocument(text)).toBe(doc("Links:", "", repaired, ""));
  });

  test("unclosed fences close before the next heading", () => {
    const text = doc("Run:", "```bash", "ls", "", "## Next", "Text");
    expect(repairDocument(text)).toBe(doc("Run:", "```bash", "ls", "```", "", "## Next", "Text"));
  });
});
