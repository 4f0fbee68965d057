import { describe, expect, it } from "vitest";
import { fileURLToPath } from "node:url";
import MarkdownIt from "markdown-it";
import markPlugin from "markdown-it-mark";
import supPlugin from "markdown-it-sup";
import subPlugin from "markdown-it-sub";
import { markdownEngine, prepareEnv } from "@/render/engine";
import { emojiFor, emojiShortcodes } from "@/render/emoji";
import { smartenDashes } from "@/render/inline-rules";
import { defaultSettings, type ReadingSettings } from "@/render/reading";
import { readFixtures } from "./fixture-file";

const render = (src: string, reading: Partial<ReadingSettings> = {}) =>
  markdownEngine.render(src, prepareEnv({ reading: { ...defaultSettings, ...reading } }));

const fixtureSettings: Partial<ReadingSettings> = { superscript: true, subscript: true, autoLinks: false };
const fixturePath = (name: string) => fileURLToPath(new URL(`./fixtures/${name}.txt`, import.meta.url));

// The plug-in packages do not ship their fixture files, so the fixtures here
// are written from the rules' documented behaviour; the published plug-ins
// serve as a second reference for the three delimiter rules.
const references: Record<string, MarkdownIt | null> = {
  mark: new MarkdownIt().use(markPlugin),
  sup: new MarkdownIt().use(supPlugin),
  sub: new MarkdownIt().use(subPlugin),
  emoji: null,
};

describe.each(Object.keys(references))("%s fixtures", (name) => {
  const fixtures = readFixtures(fixturePath(name));

  it.each(fixtures.map((f) => [f.line, f] as const))("fixture at line %i", (_line, fixture) => {
    expect(render(fixture.input, fixtureSettings)).toBe(fixture.output);
    const reference = references[name];
    if (reference) expect(reference.render(fixture.input)).toBe(fixture.output);
  });
});

describe("rules follow the preferences of each call", () => {
  it.each([
    ["==a==", { highlight: false }, "<p>==a==</p>\n"],
    ["2^10^", {}, "<p>2^10^</p>\n"],
    ["H~2~O", {}, "<p>H~2~O</p>\n"],
    ["~~s~~", { subscript: true }, "<p><s>s</s></p>\n"],
  ])("%j with %j", (src, reading, want) => {
    expect(render(src, reading)).toBe(want);
  });

  it("keeps dollars literal when inline math is off, but not \\( \\) formulas", () => {
    const off = render("It costs $5 and $10. \\(x\\)", { inlineMath: false });
    expect(off).toMatch(/^<p>It costs \$5 and \$10\. <span data-tex="[0-9a-f]+" class="katex">/);
    expect(render("Pay $$5$$ now", { inlineMath: false })).toBe("<p>Pay $$5$$ now</p>\n");
    expect(render("$x$", { inlineMath: true })).toContain("katex");
  });
});

describe("emoji table", () => {
  it("is the full shortcode table in its data set's order", () => {
    expect(emojiShortcodes.size).toBe(1903);
    expect(new Set(emojiShortcodes.values()).size).toBe(1860);
    const names = [...emojiShortcodes.keys()];
    expect(names.slice(0, 5)).toEqual(["100", "1234", "grinning", "smiley", "smile"]);
    expect(names.slice(-3)).toEqual(["england", "scotland", "wales"]);
    expect(names.every((n) => /^[a-z0-9_+-]+$/.test(n))).toBe(true);
    expect([...emojiShortcodes.values()].filter((e) => e.includes("\u200d"))).toHaveLength(228);
    for (const e of emojiShortcodes.values()) {
      expect([...e].length).toBeLessThanOrEqual(8);
      expect(e.length).toBeLessThanOrEqual(14);
    }
  });

  it("looks up the table's own keys only", () => {
    expect(emojiFor("+1")).toBe(emojiFor("thumbsup"));
    for (const name of ["constructor", "__proto__", "toString", "hasOwnProperty", "valueOf"]) {
      expect(emojiFor(name)).toBeUndefined();
      expect(render(`:${name}:`, { highlight: false })).not.toMatch(/<p>[^:]/);
    }
  });

  it("escapes the emoji text and keeps the name as markup", () => {
    const tokens = markdownEngine.parseInline(":smile:", prepareEnv({ reading: { ...defaultSettings } }));
    expect(tokens[0].children?.[0]).toMatchObject({ type: "emoji", markup: "smile", content: "\u{1F604}" });
  });
});

describe("smart dashes", () => {
  it.each([
    ["a--b", "a\u2013b"],
    ["a---b", "a\u2014b"],
    ["wait...", "wait\u2026"],
    ["a----b", "a----b"],
    ["a.....b", "a.....b"],
    ["-- --- ...", "\u2013 \u2014 \u2026"],
  ])("%j becomes %j", (text, want) => {
    expect(smartenDashes(text)).toBe(want);
  });

  it("only runs with smart = render and smartDashes on", () => {
    expect(render("a -- b ... c --- d", { smart: "render" })).toBe("<p>a \u2013 b \u2026 c \u2014 d</p>\n");
    expect(render("a -- b", { smart: "render", smartDashes: false })).toBe("<p>a -- b</p>\n");
    expect(render("a -- b")).toBe("<p>a -- b</p>\n");
  });

  it("leaves code, math, link targets and the visible text of addresses alone", () => {
    const html = render("`a--b` [x--y](http://h/a--b) https://a--b.example/c---d <https://e--f.example>", {
      smart: "render",
    });
    expect(html).toContain("<code>a--b</code>");
    expect(html).toContain('<a href="http://h/a--b">x\u2013y</a>');
    expect(html).toContain('<a href="https://a--b.example/c---d">https://a--b.example/c---d</a>');
    expect(html).toContain('<a href="https://e--f.example">https://e--f.example</a>');
    expect(render("$a--b$", { smart: "render" })).toBe(render("$a--b$"));
  });
});
