import { describe, expect, it } from "vitest";
import fc from "fast-check";
import MarkdownIt from "markdown-it";
import type { Token } from "markdown-it";
import katex from "katex";
import texmath from "markdown-it-texmath";
import taskLists from "markdown-it-task-lists";
import { useMath } from "@/render/math-rules";
import { useTaskLists } from "@/render/task-lists";
import footnote from "markdown-it-footnote";
import { useLinearFootnoteRules } from "@/render/footnote-rules";
import { parseDocument } from "@/render/blocks";
import { checkDocument } from "@/check/rules";
import { defaultSettings } from "@/render/reading";
import { hostileInputs } from "./hostile-inputs";

const published = new MarkdownIt()
  .use(taskLists, { enabled: true })
  .use(texmath, { engine: katex, delimiters: ["dollars", "brackets"], katexOptions: { throwOnError: false } });
const ours = new MarkdownIt().use(useTaskLists).use(useMath);

type Plain = [string, string, string, string, string, unknown, unknown, Plain[] | null];
const plain = (tokens: Token[]): Plain[] =>
  tokens.map((t) => [t.type, t.tag, t.content, t.markup, t.info, t.attrs, t.map, t.children && plain(t.children)]);

const same = (text: string): void => {
  expect(plain(ours.parse(text, {}))).toEqual(plain(published.parse(text, {})));
};

describe("math and task-list rules", () => {
  it.each([
    "$a$ and $$b$$ and \\(c\\) and $5 or $ 6$",
    "price $5 and $10, a $x$2 and \\$y$ and $a\\$ b$",
    "$a \\\\$ $\\alpha$ $ $ $$ $x\ny$ \\(a\nb\\) \\(\\) \\(\\\\)\\)",
    "$$\nx = 1\n$$ (3)\n\n\\[\ny\n\\]\n\n\\[ z \\] (eq)\n\n$$ a $$",
    "> $a$ \\[\n> b\n> \\]",
    "- [ ] one\n- [x] two\n  - [X] nested\n  - plain\n- [ ]no space\n\n1. [ ] ordered",
    "- item\n\n  [ ] not first\n\n> - [ ] quoted",
    "- [x] [x]: not a task\n\n[x]: https://example.com",
    "text $a \u2028 b$ and \\(a\u2029b\\)",
  ])("parse %j token for token as the published plug-ins do", same);

  it("agree with the published plug-ins on arbitrary text", () => {
    const piece = fc.constantFrom("$", "$$", "\\", "(", ")", "[", "]", " ", "a", "1", "\n", "\n\n", "- ", "[ ] ", "[x] ", "  ", "> ", "`");
    fc.assert(fc.property(fc.array(piece, { maxLength: 40 }), (parts) => {
          same(parts.join(""));
        }), { numRuns: 400 });
  });
});

describe("footnote inline rules", () => {
  const publishedNotes = new MarkdownIt().use(footnote);
  const ourNotes = new MarkdownIt().use(footnote).use(useLinearFootnoteRules);
  const sameNotes = (text: string): void => {
    expect(plain(ourNotes.parse(text, {}))).toEqual(plain(publishedNotes.parse(text, {})));
  };

  it.each([
    "a[^1] b[^x y] c[^] d[^1 e^[inline *note*] f^[ nested [brackets] ] g^[open\n\n[^1]: one\n[^x]: ex",
    "[^1][^1] and [^2\n] and ^[a\nb] and [^[^1]]\n\n[^1]: x\n\n[^2]: y",
    "no definitions [^1] ^[still inline]",
  ])("parse %j token for token as the published plug-in does", sameNotes);

  it("agree with the published plug-in on arbitrary text", () => {
    const piece = fc.constantFrom("[", "^", "]", "[^", "^[", " ", "a", "1", "\n", "\n\n", "[^1]: d\n", "[^a]: e\n", "`", "*");
    fc.assert(
      fc.property(fc.array(piece, { maxLength: 40 }), (parts) => {
        sameNotes(parts.join(""));
      }),
      { numRuns: 500 },
    );
  });
});

/** Processor time of one run. */
function cpu(fn: () => void): number {
  const t0 = process.cpuUsage();
  fn();
  const used = process.cpuUsage(t0);
  return (used.user + used.system) / 1000;
}

/** Fastest of five runs of each, taken in turns so that load from elsewhere falls on both alike. */
function fastestPair(small: () => void, large: () => void): [number, number] {
  let a = Infinity;
  let b = Infinity;
  for (let i = 0; i < 5; i++) {
    a = Math.min(a, cpu(small));
    b = Math.min(b, cpu(large));
  }
  return [a, b];
}

describe("time grows with the size of hostile texts, not faster", () => {
  // Eight times the text: linear work takes about eight times as long, the
  // square of it sixty-four. The bound leaves room for a busy machine.
  it.each(hostileInputs.map((input) => [input.name, input] as const))("%s", (_name, input) => {
    const small = input.make(20_000);
    const large = input.make(160_000);
    const reading = { ...defaultSettings };
    for (const work of [(t: string) => parseDocument(t, { reading: { ...reading } }), checkDocument]) {
      const [a, b] = fastestPair(() => work(small), () => work(large));
      // On a machine so busy that the ratio wanders, the large text taking
      // well under the seconds the square of it took still passes.
      expect(b / Math.max(a, 1) < 32 || b < 1_500).toBe(true);
    }
  });
});
