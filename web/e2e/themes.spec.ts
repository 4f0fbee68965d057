// The document themes and appearances, checked by computed style in
// Chromium. Screenshots of each theme land in test-results for a look by eye.
import { test, expect, type Page } from "@playwright/test";
import { openHarness } from "./harness/page";

const SAMPLE = `
<h1>Title</h1>
<p>Body text with <a href="#x">a link</a> and <code>code</code>.</p>
<blockquote><p>A quote.</p></blockquote>
<blockquote class="md-callout" data-tone="warn"><p class="md-callout-title">Careful</p><p></p></blockquote>
<div class="md-table"><table><thead><tr><th>Head</th><th>B</th></tr></thead><tbody><tr><td>1</td><td>2</td></tr></tbody></table></div>
<hr>
<div class="md-mermaid" id="pending"><pre class="md-code"><code>graph TD; A--&gt;B</code></pre></div>
<div class="md-mermaid" id="failed" data-failed=""><pre class="md-code"><code>graph ?</code></pre></div>
<pre class="md-code md-code-numbered" style="--md-code-digits: 4"><code><span class="md-code-line">a</span></code></pre>
`;

async function show(page: Page, opts: { theme: string; dark: boolean; size?: string; print?: boolean }) {
  await page.evaluate(({ theme, dark, size, print, html }) => {
    document.documentElement.setAttribute("data-theme", dark ? "dark" : "light");
    document.getElementById("theme-box")?.remove();
    const app = document.createElement("div");
    app.id = "theme-box";
    app.className = `tq-app md-theme-${theme}`;
    app.style.height = "auto";
    if (size) app.setAttribute("data-size", size);
    app.innerHTML = `<article class="md-doc${print ? " md-print" : ""}">${html}</article>`;
    document.body.prepend(app);
  }, { ...opts, html: SAMPLE });
}

const style = (page: Page, selector: string, prop: string, pseudo?: string) =>
  page.evaluate(
    ({ selector, prop, pseudo }) =>
      getComputedStyle(document.querySelector(selector ? `#theme-box ${selector}` : "#theme-box")!, pseudo ?? null).getPropertyValue(prop),
    { selector, prop, pseudo },
  );

test.describe("document themes", () => {
  test.beforeEach(async ({ page }) => {
    await openHarness(page);
  });

  test("a screenshot of every theme in light and dark", async ({ page }, info) => {
    for (const theme of ["default", "github", "gothic", "newsprint", "night", "pixyll", "whitey"]) {
      for (const dark of [false, true]) {
        await show(page, { theme, dark });
        await page.locator("#theme-box").screenshot({ path: info.outputPath(`theme-${theme}-${dark ? "dark" : "light"}.png`) });
      }
    }
  });

  test("Default: colours, sizes and the text size preference", async ({ page }) => {
    await show(page, { theme: "default", dark: false });
    expect(await style(page, ".md-doc", "color")).toBe("rgb(16, 16, 16)");
    expect(await style(page, "h1", "font-size")).toBe("39.1px");
    expect(await style(page, "h1", "font-family")).toMatch(/^"Geist Variable"/);
    expect(await style(page, ".md-callout", "background-color")).toBe("rgb(255, 245, 189)");
    // A callout of one line shows only its title row.
    expect(await style(page, ".md-callout p:empty", "display")).toBe("none");
    await show(page, { theme: "default", dark: false, size: "xl" });
    expect(parseFloat(await style(page, "h1", "font-size"))).toBeCloseTo(2.3 * 21, 1);
  });

  test("GitHub in the dark keeps its face and line height with dark colours", async ({ page }) => {
    await show(page, { theme: "github", dark: true });
    expect(await style(page, ".md-doc", "color")).toBe("rgb(237, 237, 237)");
    expect(await style(page, ".md-doc", "line-height")).toBe("25.5px");
    expect(await style(page, ".md-doc", "font-family")).toMatch(/^-apple-system/);
    expect(await style(page, ".md-callout", "box-shadow")).toContain("rgb(255, 212, 0)");
    expect(await style(page, ".md-callout", "border-radius")).toBe("0px");
    expect(await style(page, "", "background-color")).toBe("rgb(23, 23, 23)");
  });

  test("Night is dark on a light page, but never in print", async ({ page }) => {
    await show(page, { theme: "night", dark: false });
    expect(await style(page, ".md-doc", "color")).toBe("rgb(215, 218, 224)");
    expect(await style(page, "h1", "color")).toBe("rgb(242, 244, 247)");
    expect(await style(page, ".md-callout", "background-color")).toBe("rgb(54, 49, 31)");
    await show(page, { theme: "night", dark: false, print: true });
    expect(await style(page, ".md-doc", "color")).toBe("rgb(16, 16, 16)");
  });

  const cases = [
    ["gothic", true, "a", "color", "rgb(240, 147, 107)"],
    ["gothic", false, "th", "text-transform", "uppercase"],
    ["newsprint", false, "p", "text-align", "justify"],
    ["newsprint", true, "a", "color", "rgb(237, 237, 237)"],
    ["pixyll", false, "h1", "font-size", `${(2.6 * 17).toFixed(1)}px`],
    ["whitey", false, "h1", "font-variant-caps", "small-caps"],
  ] as const;
  for (const [theme, dark, sel, prop, want] of cases) {
    test(`${theme} (${dark ? "dark" : "light"}): ${sel} ${prop}`, async ({ page }) => {
      await show(page, { theme, dark });
      expect(await style(page, sel, prop)).toBe(want);
    });
  }

  test("Whitey draws its rule as an asterism", async ({ page }) => {
    await show(page, { theme: "whitey", dark: false });
    expect(await style(page, "hr", "content", "::before")).toBe('"⁂"');
  });

  test("a pending diagram is a quiet box; a failed one shows its source", async ({ page }) => {
    await show(page, { theme: "default", dark: false });
    expect(await style(page, "#pending", "color")).toBe("rgba(0, 0, 0, 0)");
    expect(parseFloat(await style(page, "#pending", "max-height"))).toBeCloseTo(9 * 17, 0);
    expect(await style(page, "#failed", "color")).toBe("rgb(112, 112, 112)");
  });

  test("numbered code reserves its digits", async ({ page }) => {
    await show(page, { theme: "default", dark: false });
    const pad = await style(page, ".md-code-line", "padding-left");
    const ch = await page.evaluate(() => {
      const probe = document.createElement("span");
      probe.style.cssText = "width:1ch;display:inline-block";
      document.querySelector("#theme-box .md-code-line")!.appendChild(probe);
      return probe.getBoundingClientRect().width;
    });
    const em = parseFloat(await style(page, ".md-code-line", "font-size"));
    expect(parseFloat(pad)).toBeCloseTo(4 * ch + 1.4 * em, 0);
  });
});

test.describe("head theme script", () => {
  for (const [path, choice, want] of [
    ["/app", "dark", "dark"],
    ["/app", "light", "light"],
    ["/", "dark", null],
  ] as const) {
    test(`${path} with the choice ${choice}`, async ({ page }) => {
      await page.goto("/app");
      await page.evaluate((c) => localStorage.setItem("theme", c), choice);
      await page.goto(path);
      expect(await page.evaluate(() => document.documentElement.getAttribute("data-theme"))).toBe(want);
    });
  }
});
