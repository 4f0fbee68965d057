// The document themes and appearances, checked by computed style in
// Chromium and by reading back screenshots of each theme (which also land in
// test-results for a look by eye).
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

type Rgb = [number, number, number];

function rgb(css: string): Rgb {
  const m = css.match(/\d+(\.\d+)?/g);
  if (!m || m.length < 3) throw new Error(`not a colour: ${css}`);
  return [Number(m[0]), Number(m[1]), Number(m[2])];
}

/** Relative luminance, 0 for black to 1 for white. */
function luminance([r, g, b]: Rgb): number {
  const lin = (c: number) => (c / 255 <= 0.03928 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

function contrast(a: Rgb, b: Rgb): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

/** A screenshot read back in the page: its most common colour and the share of pixels unlike it. */
function painted(page: Page, png: Buffer): Promise<{ background: Rgb; inked: number }> {
  return page.evaluate(async (b64) => {
    const blob = await (await fetch(`data:image/png;base64,${b64}`)).blob();
    const bitmap = await createImageBitmap(blob);
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = canvas.getContext("2d")!;
    ctx.drawImage(bitmap, 0, 0);
    const data = ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const counts = new Map<number, number>();
    for (let i = 0; i < data.length; i += 4) {
      const key = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
    let top = 0;
    let most = 0;
    for (const [key, n] of counts) if (n > most) [top, most] = [key, n];
    const pixels = data.length / 4;
    return { background: [top >> 16, (top >> 8) & 255, top & 255] as [number, number, number], inked: 1 - most / pixels };
  }, png.toString("base64"));
}

test.describe("document themes", () => {
  test.beforeEach(async ({ page }) => {
    await openHarness(page);
  });

  test("every theme in light and dark is drawn in its own look, on a page of its tone, with readable text", async ({ page }, info) => {
    const themes = ["default", "github", "gothic", "newsprint", "night", "pixyll", "whitey"];
    const shots = new Map<string, Buffer>();
    for (const theme of themes) {
      for (const dark of [false, true]) {
        const tone = dark ? "dark" : "light";
        await show(page, { theme, dark });
        const shot = await page.locator("#theme-box").screenshot({ path: info.outputPath(`theme-${theme}-${tone}.png`) });
        shots.set(`${theme} ${tone}`, shot);
        const { background, inked } = await painted(page, shot);
        const text = rgb(await style(page, ".md-doc", "color"));
        const where = `${theme} in the ${tone} tone`;
        // Night is a dark page in both tones; every other theme follows the tone.
        if (dark || theme === "night") expect(luminance(background), where).toBeLessThan(0.1);
        else expect(luminance(background), where).toBeGreaterThan(0.6);
        expect(contrast(text, background), where).toBeGreaterThanOrEqual(4.5);
        // Something is drawn on the page: the sample's text, rules and boxes.
        expect(inked, where).toBeGreaterThan(0.02);
      }
    }
    // No two of them look the same: every theme and every tone shows. Night is
    // the same dark page in both tones, so its two may match.
    for (const [a, shotA] of shots) {
      for (const [b, shotB] of shots) {
        const bothNight = a.startsWith("night ") && b.startsWith("night ");
        if (a < b && !bothNight) expect(shotA.equals(shotB), `${a} and ${b}`).toBe(false);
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
