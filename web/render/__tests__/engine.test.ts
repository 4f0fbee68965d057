import { describe, expect, it } from "vitest";
import {
  calloutTypes,
  codeBlockHtml,
  fenceLanguage,
  inlinePlainText,
  markdownEngine,
  numberEquations,
  parseMarkdown,
  prepareEnv,
  renderInlineMarkdown,
  renderTex,
  tocHtml,
  tocListHtml,
  type RenderEnv,
} from "@/render/engine";
import { defaultSettings, type ReadingSettings } from "@/render/reading";
import { diagramMark } from "@/render/diagrams";

const env = (reading: Partial<ReadingSettings> = {}, extra: Partial<RenderEnv> = {}): RenderEnv => ({
  reading: { ...defaultSettings, ...reading },
  ...extra,
});
const render = (src: string, reading: Partial<ReadingSettings> = {}, extra: Partial<RenderEnv> = {}) => {
  const e = prepareEnv(env(reading, extra));
  return markdownEngine.render(src, e);
};
const ruleNames = (ruler: unknown) => (ruler as { __rules__: Array<{ name: string }> }).__rules__.map((r) => r.name);

describe("set-up", () => {
  it("runs the core rules in the intended order", () => {
    expect(ruleNames(markdownEngine.core.ruler).slice(2)).toEqual([
      "inline", "callout", "github-task-lists", "document", "list_digits", "footnote_tail", "linkify",
      "replacements", "smartquotes", "smart_dashes", "text_join",
    ]);
    // "replacements" is registered but switched off for good.
    expect(markdownEngine.core.ruler.getRules("")).toHaveLength(12);
  });

  it("orders the inline extensions around the engine's own rules", () => {
    const names = ruleNames(markdownEngine.inline.ruler);
    expect(names.indexOf("plain_dollar")).toBe(names.indexOf("math_inline_double") - 1);
    expect(names.slice(names.indexOf("emphasis"), names.indexOf("emphasis") + 4)).toEqual(["emphasis", "emoji", "sub", "sup"]);
    expect(names.indexOf("mark")).toBe(names.indexOf("emphasis") - 1);
    const post = ruleNames(markdownEngine.inline.ruler2);
    expect(post.indexOf("mark")).toBe(post.indexOf("emphasis") - 1);
  });

  it("prepareEnv fills in the preferences and sets the three per-call options", () => {
    const e: RenderEnv = {};
    prepareEnv(e);
    expect(e.reading).toBeDefined();
    prepareEnv(env({ autoLinks: false, smart: "render", smartQuotes: true, preserveLineBreaks: true }));
    expect(markdownEngine.options).toMatchObject({ linkify: false, typographer: true, breaks: true });
    prepareEnv(env({ preserveLineBreaks: true, exportPreserveLineBreaks: false }, { exporting: true }));
    expect(markdownEngine.options).toMatchObject({ linkify: true, typographer: false, breaks: false });
  });
});

describe("heading slugs and table of contents", () => {
  it.each([
    [["Intro", "Intro", "Intro 1"], ["intro", "intro-1", "intro-1-1"]],
    [["A", "A-2", "A", "A", "A", "A-1"], ["a", "a-2", "a-1", "a-3", "a-4", "a-1-1"]],
    [["Pros & Cons"], ["pros--cons"]],
    [["?!"], ["heading"]],
    [["Café au lait", "snake_case"], ["café-au-lait", "snake_case"]],
  ])("headings %j get ids %j", (texts, ids) => {
    const e = env();
    parseMarkdown(texts.map((t) => `## ${t}`).join("\n\n"), e);
    expect(e.toc?.map((t) => t.slug)).toEqual(ids);
    expect(e.toc?.map((t) => t.text)).toEqual(texts);
  });

  it("puts the id on the heading and the toc in the marker's place", () => {
    const html = render("[TOC]\n\n# A\n\n### B\n\n## C");
    expect(html).toContain('<h1 id="a">A</h1>');
    expect(html).toContain(
      // B (level 3) opens a nested list; C (level 2) closes it and opens one of its own.
      '<nav class="md-toc"><ul><li><a href="#a">A</a><ul><li><a href="#b">B</a></li></ul><ul><li><a href="#c">C</a></li></ul></li></ul></nav>',
    );
  });

  it("builds nested and side-by-side lists", () => {
    expect(tocListHtml([{ level: 2, slug: "a", text: "A" }, { level: 1, slug: "b", text: "B & <c>" }])).toBe(
      '<nav class="md-toc"><ul><li><a href="#a">A</a></li></ul><ul><li><a href="#b">B &amp; &lt;c&gt;</a></li></ul></nav>\n',
    );
    expect(tocListHtml([])).toBe('<nav class="md-toc"><p class="md-toc-empty">Table of contents</p></nav>\n');
  });

  it("accepts [[_toc_]], does not interrupt a paragraph and ignores code indentation", () => {
    expect(render("[[_TOC_]]  ")).toContain("md-toc-empty");
    expect(render("text\n[toc]")).toBe("<p>text\n[toc]</p>\n");
    expect(render("    [toc]")).toContain("<pre");
  });

  it("tocHtml answers the list of a whole text", () => {
    expect(tocHtml("# One\n## Two")).toContain('<a href="#two">Two</a>');
  });
});

describe("loose headings", () => {
  it.each([
    ["#Title", false, '<h1 id="title">Title</h1>\n'],
    ["###Deep ##", false, '<h3 id="deep">Deep</h3>\n'],
    ["#Title", true, "<p>#Title</p>\n"],
    ["    #Title", false, "<pre"],
    ["#######Seven", false, "<p>#######Seven</p>\n"],
    ["#", true, '<h1 id="heading"></h1>\n'],
    ["para\n#Next", false, '<p>para</p>\n<h1 id="next">Next</h1>\n'],
  ])("%j with strict %s", (src, strict, want) => {
    const html = render(src, { strict });
    if (want.endsWith("\n")) expect(html).toBe(want);
    else expect(html.startsWith(want)).toBe(true);
  });
});

describe("callouts", () => {
  it("turns a marked quote into a callout with the default title", () => {
    expect(render("> [!WARNING]\n> Mind the gap.")).toBe(
      '<blockquote class="md-callout" data-tone="warn">\n<p class="md-callout-title">Warning</p>\n<p>Mind the gap.</p>\n</blockquote>\n',
    );
  });

  it("takes the rest of the line as a plain-text title", () => {
    const html = render("> [!tip] Use *the* <b>force</b>\n> body");
    expect(html).toContain('<p class="md-callout-title">Use *the* &lt;b&gt;force&lt;/b&gt;</p>');
    expect(html).toContain('data-tone="ok"');
  });

  it("leaves an empty paragraph for a one-line callout and plain quotes for unknown types", () => {
    expect(render("> [!note]")).toContain("<p></p>");
    expect(render("> [!bogus]\n> x")).toBe("<blockquote>\n<p>[!bogus]\nx</p>\n</blockquote>\n");
    expect(render("> [!constructor]\n> x")).not.toContain("md-callout");
  });

  it("works in nested quotes and has a tone for every type", () => {
    expect(render("> > [!danger]\n> > x")).toContain('data-tone="danger"');
    expect(Object.keys(calloutTypes)).toEqual(["note", "info", "tip", "success", "important", "warning", "caution", "danger"]);
  });
});

describe("task lists and paragraphs", () => {
  it("marks done and open items", () => {
    const html = render("- [x] done\n- [ ] open\n- plain");
    expect(html).toContain('<ul class="contains-task-list">');
    expect(html).toContain('<li class="task-list-item enabled task-list-done"><input class="task-list-item-checkbox" checked=""type="checkbox"> done</li>');
    expect(html).toContain('<li class="task-list-item enabled task-list-not-done">');
    expect(html).toContain("<li>plain</li>");
  });

  it("indents only top-level paragraphs when asked", () => {
    const html = render("para\n\n> quoted", { indentFirstLine: true });
    expect(html).toContain('<p class="md-indent">para</p>');
    expect(html).toContain("<p>quoted</p>");
    expect(render("para")).toBe("<p>para</p>\n");
  });
});

describe("equation numbering", () => {
  const numbered = (tex: string, mode: string) => {
    let n = 0;
    return numberEquations(tex, mode, () => ++n);
  };

  it.each([
    ["x = 1", "none", "x = 1"],
    ["\\begin{equation}x\\end{equation}", "none", "\\begin{equation*}x\\end{equation*}"],
    ["x = 1", "ams", "x = 1"],
    ["x = 1", "all", "x = 1 \\tag{1}"],
    ["a \\\\ b \\notag \\\\ c", "all", "a \\\\ b  \\\\ c"],
    ["\\begin{align}a\\\\b \\notag\\\\c\\end{align}", "ams", "\\begin{align*}a \\tag{1}\\\\b \\\\c \\tag{2}\\end{align*}"],
    ["\\begin{alignat}{2}a&b\\\\c&d\\end{alignat}", "ams", "\\begin{alignat*}{2}a&b \\tag{1}\\\\c&d \\tag{2}\\end{alignat*}"],
    ["\\begin{gather}\\frac{a}{b\\\\c}\\\\d\\tag{x}\\end{gather}", "ams", "\\begin{gather*}\\frac{a}{b\\\\c} \\tag{1}\\\\d\\tag{x}\\end{gather*}"],
    ["\\begin{align}\\begin{cases}a\\\\b\\end{cases}\\end{align}", "all", "\\begin{align*}\\begin{cases}a\\\\b\\end{cases} \\tag{1}\\end{align*}"],
    ["\\begin{align*}a\\end{align*}", "all", "\\begin{align*}a\\end{align*}"],
    ["\\begin{align}a\\\\\\end{align}", "ams", "\\begin{align*}a \\tag{1}\\\\\\end{align*}"],
  ])("%j in mode %s", (tex, mode, want) => {
    expect(numbered(tex, mode)).toBe(want);
  });

  it("counts display formulas of one parse in token order, skipping labelled ones and $…$", () => {
    const src = "$$\na\n$$\n\n$$\nb\n$$ (eq)\n\nsee $c$ and $$d$$\n\n```math\ne\n```";
    const e = env({ mathNumbering: "all" });
    const tokens = parseMarkdown(src, e);
    const contents = tokens.flatMap((t) => (t.children ? t.children : [t])).filter((t) => /math|fence/.test(t.type));
    expect(contents.map((t) => t.content.trim())).toEqual(["a\n \\tag{1}", "b", "c", "d \\tag{2}", "e\n \\tag{3}"]);
  });
});

describe("math rendering", () => {
  it("renders blocks, labelled blocks and inline formulas", () => {
    expect(render("$$\nx\n$$")).toMatch(/^<div class="md-math"><span data-tex="[0-9a-f]+" class="katex-display">/);
    expect(render("$$\nx\n$$ (1.2)")).toMatch(/<div class="md-math md-math-eqno">.*<span class="md-eqno">\(1\.2\)<\/span><\/div>\n$/s);
    expect(render("a $x$ b")).toMatch(/^<p>a <span data-tex="[0-9a-f]+" class="katex">/);
    expect(render("\\(x\\) and \\[y\\]")).toContain("katex");
  });

  it("uses MathML only when asked and never throws", () => {
    expect(renderTex("x^2", false, { math: "mathml" })).not.toContain("katex-html");
    expect(renderTex("x^2", false, {})).toContain("katex-html");
    expect(renderTex("\\frac{", true, {})).toContain("katex-error");
  });

  it("renders a math fence as a formula", () => {
    expect(render("```Math\nx\n```")).toMatch(/^<div class="md-math"><span data-tex="[0-9a-f]+" class="katex-display">/);
  });
});

describe("code blocks", () => {
  it("highlights known languages with their badge, lower-cased", () => {
    const html = render("```YAML\na: 1\n```");
    expect(html).toMatch(/^<pre class="md-code md-code-wrap" data-lang="yaml"><code class="hljs"><span class="hljs-attr">a:<\/span>/);
  });

  it("escapes unknown languages but keeps the badge", () => {
    expect(render("```nosuch\n<a>\n```")).toBe(
      '<pre class="md-code md-code-wrap" data-lang="nosuch"><code class="hljs">&lt;a&gt;\n</code></pre>\n',
    );
  });

  it("renders indented code without a language and honours codeWrap", () => {
    expect(render("    x", { codeWrap: false })).toBe('<pre class="md-code"><code class="hljs">x\n</code></pre>\n');
  });

  it("numbers lines with the digit count", () => {
    const src = "```\n" + Array.from({ length: 12 }, (_, i) => `l${i}`).join("\n") + "\n```";
    const html = render(src, { codeLineNumbers: true });
    expect(html).toContain('class="md-code md-code-wrap md-code-numbered" style="--md-code-digits:2"');
    expect(html.match(/<span class="md-code-line">/g)).toHaveLength(12);
  });

  it("keeps a multi-line highlight span open on every numbered line", () => {
    const html = codeBlockHtml('<span class="hljs-comment">/* a\nb\nc */</span>\n', "js", env({ codeLineNumbers: true }));
    expect(html).toBe(
      '<pre class="md-code md-code-wrap md-code-numbered" style="--md-code-digits:1" data-lang="js"><code class="hljs">' +
        '<span class="md-code-line"><span class="hljs-comment">/* a</span>\n</span>' +
        '<span class="md-code-line"><span class="hljs-comment">b</span>\n</span>' +
        '<span class="md-code-line"><span class="hljs-comment">c */</span>\n</span>' +
        "</code></pre>\n",
    );
  });

  it("keeps a real highlighted comment coloured on each of its lines", () => {
    const html = render("```js\n/* one\ntwo\nthree */\nx\n```", { codeLineNumbers: true });
    const lines = html.match(/<span class="md-code-line">.*?\n<\/span>/g) ?? [];
    expect(lines).toHaveLength(4);
    for (const line of lines.slice(0, 3)) expect(line).toMatch(/^<span class="md-code-line"><span class="hljs-comment">/);
    expect(lines[3]).toBe('<span class="md-code-line">x\n</span>');
  });

  it("renders diagram fences as Mermaid text only while diagrams are on", () => {
    expect(render("```mermaid\ngraph TD\nA-->B\n```")).toBe(
      `<div class="md-mermaid" data-diagram="${diagramMark}"><pre class="md-code"><code>graph TD\nA--&gt;B\n</code></pre></div>\n`,
    );
    expect(render("```mermaid\ngraph TD\n```", { diagrams: false })).toContain('data-lang="mermaid"');
    expect(render("```sequence\nA->B: hi\n```")).toContain("sequenceDiagram");
  });
});

describe("other renderers", () => {
  it("wraps tables and shows front matter as a block", () => {
    expect(render("| a |\n|---|\n| 1 |")).toMatch(/^<div class="md-table"><table>\n.*<\/table><\/div>\n$/s);
    expect(render("---\ntitle: <x>\n---\n\nBody")).toMatch(
      /^<pre class="md-frontmatter"><code>title: &lt;x&gt;<\/code><\/pre>\n\s*<p>Body<\/p>\n$/,
    );
  });

  it("refuses script, file and non-image data targets", () => {
    expect(render("[a](javascript:alert(1)) [b](file:///etc/passwd) [c](data:text/html,x)")).not.toContain("href");
    expect(render("![i](data:image/png;base64,AAAA)")).toContain('src="data:image/png;base64,AAAA"');
  });

  it("keeps footnotes and line breaks per preference", () => {
    expect(render("a[^1]\n\n[^1]: b")).toContain('<section class="footnotes">');
    expect(render("a\nb", { preserveLineBreaks: true })).toBe("<p>a<br>\nb</p>\n");
    expect(render("a\nb", { preserveLineBreaks: true }, { exporting: true })).toBe("<p>a\nb</p>\n");
  });

  it("applies smart quotes only when smart is render, and never replacements", () => {
    expect(render('"q" (c)', { smart: "render" })).toBe("<p>\u201cq\u201d (c)</p>\n");
    expect(render('"q"', { smart: "render", smartQuotes: false })).toBe("<p>&quot;q&quot;</p>\n");
    expect(render('"q"')).toBe("<p>&quot;q&quot;</p>\n");
  });

  it("switches bare-address links with autoLinks", () => {
    expect(render("see https://example.com")).toContain('<a href="https://example.com">');
    expect(render("see https://example.com", { autoLinks: false })).toBe("<p>see https://example.com</p>\n");
  });
});

describe("small helpers", () => {
  it("fenceLanguage takes the first word, lower-cased", () => {
    expect(fenceLanguage("  Python {.x} ")).toBe("python");
    expect(fenceLanguage("")).toBe("");
  });

  it("inlinePlainText keeps texts, code, alt texts, emoji and math", () => {
    const [, inline] = parseMarkdown("**a** `b` ![c](x) :smile: $d$\ne", env());
    expect(inlinePlainText(inline.children)).toBe("a b c \u{1F604} d e");
  });

  it("renderInlineMarkdown has no paragraph around it", () => {
    expect(renderInlineMarkdown("*a* ==b==", env())).toBe("<em>a</em> <mark>b</mark>");
  });
});

describe("linear footnote tail", () => {
  it("produces the published plug-in's output", async () => {
    const { default: MarkdownIt } = await import("markdown-it");
    const { default: footnote } = await import("markdown-it-footnote");
    const { footnoteTail } = await import("@/render/footnote-tail");
    const published = new MarkdownIt().use(footnote);
    const ours = new MarkdownIt().use(footnote);
    ours.core.ruler.at("footnote_tail", footnoteTail);
    const docs = [
      "a[^1] b[^1] c^[inline *note*]\n\n[^1]: first\n\n    para two\n\n[^unused]: never",
      "x[^b] y[^a]\n\n[^a]: - list\n[^b]: > quote",
      "no notes",
      "[^x]: only a definition",
      "a[^1]\n\n[^1]:",
    ];
    for (const doc of docs) expect(ours.render(doc)).toBe(published.render(doc));
  });
});
