// The guide and the not-found page from the static export, and the promise
// that the site stylesheet never reaches the editor at /app.
import { test, expect, type Page } from "@playwright/test";

const GUIDE = "/guides/markdown-to-pdf-without-cut-off-tables";

/** Collects console errors and uncaught page errors while a test runs. */
function watchErrors(page: Page, ignore: RegExp[] = []): string[] {
  const errors: string[] = [];
  page.on("console", (msg) => {
    if (msg.type() !== "error") return;
    const text = msg.text();
    if (!ignore.some((re) => re.test(text))) errors.push(text);
  });
  page.on("pageerror", (err) => errors.push(String(err)));
  return errors;
}

test.describe("guide page", () => {
  test("the article has its headings and texts in order and ends with a button to the editor", async ({ page }) => {
    const errors = watchErrors(page);
    const res = await page.goto(GUIDE);
    expect(res?.status()).toBe(200);
    const article = page.locator(".mk > main#content > article.mk-section.mk-container.mk-prose");
    await expect(article).toHaveCount(1);

    const headings = await article.locator("h1, h2, h3").evaluateAll((els) => els.map((e) => `${e.tagName}:${e.textContent}`));
    expect(headings).toEqual([
      "H1:How to export Markdown to PDF without cutting off tables",
      "H2:Find the column that disappears",
      "H2:Fit the table to the page",
      "H2:Check the exported file",
    ]);
    const paragraphs = await article.locator("> p:not(.mk-prose-call)").allTextContents();
    expect(paragraphs).toEqual([
      "Open the Markdown file and preview the PDF at the page size you intend to send. A table that fits a scrolling browser window can still lose its last column on a printed page.",
      "Compare the header row in the source with the same row in the PDF inspector. For a quote with quantity, unit price and line total, check that the final total appears on every relevant page. The inspector links a clipped table back to its source block.",
      "Use the fit or landscape option for the affected table and preview it again. If the text becomes too small, shorten long headings or split the table into two smaller tables in the source. Match each row with the original before saving.",
      "Review the pages that contain diagrams and images, then export. Open the PDF and check the rightmost column, the last row and any page breaks. Keep the Markdown file so you can make the next revision.",
    ]);
    // Each heading is followed by its own paragraph.
    const order = await article.evaluate((el) => Array.from(el.children).map((c) => c.tagName));
    expect(order).toEqual(["H1", "P", "H2", "P", "H2", "P", "H2", "P", "P"]);

    const call = article.locator("a.mk-btn.mk-btn-primary");
    await expect(call).toHaveCount(1);
    await expect(call).toHaveAttribute("href", "/app");

    // The site's look: dark body, display face on headings, the prose measure.
    const look = await page.evaluate(() => {
      const h1 = document.querySelector("article h1")!;
      const p = document.querySelector("article > p")!;
      const h2 = document.querySelector("article h2")!;
      return {
        body: getComputedStyle(document.body).backgroundColor,
        h1Font: getComputedStyle(h1).fontFamily,
        h1Weight: getComputedStyle(h1).fontWeight,
        pColor: getComputedStyle(p).color,
        pSize: getComputedStyle(p).fontSize,
        h2Margin: getComputedStyle(h2).scrollMarginTop,
        scroll: getComputedStyle(document.documentElement).scrollBehavior,
      };
    });
    expect(look).toEqual({
      body: "rgb(1, 3, 20)",
      h1Font: expect.stringMatching(/^"Geist Variable"/),
      h1Weight: "500",
      pColor: "rgb(195, 197, 212)",
      pSize: "17px",
      h2Margin: "92px",
      scroll: "smooth",
    });
    expect(errors).toEqual([]);
  });

  test("the header and footer carry the site links; the skip link leads to the content", async ({ page }) => {
    const errors = watchErrors(page);
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.goto(GUIDE);
    const header = page.locator("header.mk-header");
    await expect(header.getByRole("link", { name: "Tolvane, home" })).toHaveAttribute("href", "/");
    const nav = header.getByRole("navigation", { name: "Main" });
    const navLinks = await nav.locator("a").evaluateAll((as) => as.map((a) => [a.textContent, a.getAttribute("href")]));
    expect(navLinks).toEqual([
      ["Live demo", "/#demo"],
      ["Features", "/#tour"],
      ["Web version", "/app"],
      ["FAQ", "/#faq"],
    ]);
    await expect(header.locator("a.mk-cta")).toHaveAttribute("href", "/#download");
    await expect(header.locator("a.mk-cta")).toContainText("Linux");
    await expect(header.locator(".mk-menu-btn")).toBeHidden();

    const footer = page.locator("footer.mk-footer");
    await expect(footer.getByRole("link", { name: "Markdown to PDF guide" })).toHaveAttribute("href", GUIDE);
    await expect(footer.getByRole("link", { name: "Questions" })).toHaveAttribute("href", "/#faq");
    await expect(footer).toContainText("Your documents stay on your computer");

    // The skip link waits above the viewport and comes down on focus.
    const skip = page.getByRole("link", { name: "Skip to content" });
    expect((await skip.boundingBox())!.y).toBeLessThan(0);
    await page.keyboard.press("Tab");
    await expect(skip).toBeFocused();
    await expect.poll(async () => (await skip.boundingBox())!.y).toBe(12);
    await expect(skip).toHaveAttribute("href", "#content");
    expect(errors).toEqual([]);
  });

  test("on a narrow screen the menu sheet opens, closes on Escape and on a link; the header sticks past 8 px", async ({ page }) => {
    const errors = watchErrors(page);
    await page.setViewportSize({ width: 390, height: 700 });
    await page.goto(GUIDE);
    const header = page.locator("header.mk-header");
    await expect(header.getByRole("navigation", { name: "Main" })).toBeHidden();
    await expect(header.locator(".mk-cta-tag")).toBeHidden();
    await expect(header.locator(".pl-lockup-tail")).toBeHidden();

    const button = page.getByRole("button", { name: "Open menu" });
    await button.click();
    const sheet = page.getByRole("dialog", { name: "Menu" });
    await expect(sheet).toBeVisible();
    await expect(page.getByRole("button", { name: "Close menu" })).toHaveAttribute("aria-expanded", "true");
    await expect(header).toHaveAttribute("data-stuck", "");
    await page.keyboard.press("Escape");
    await expect(sheet).toBeHidden();
    await expect(header).not.toHaveAttribute("data-stuck");

    await page.getByRole("button", { name: "Open menu" }).click();
    await sheet.getByRole("link", { name: "Download" }).evaluate((a) => a.addEventListener("click", (e) => e.preventDefault()));
    await sheet.getByRole("link", { name: "Download" }).click();
    await expect(sheet).toBeHidden();

    await page.evaluate(() => window.scrollTo({ top: 9, behavior: "instant" }));
    await expect(header).toHaveAttribute("data-stuck", "");
    await page.evaluate(() => window.scrollTo({ top: 8, behavior: "instant" }));
    await expect(header).not.toHaveAttribute("data-stuck");
    expect(errors).toEqual([]);
  });

  test("following a link to a section leaves its heading below the sticky header", async ({ page }) => {
    await page.setViewportSize({ width: 1280, height: 600 });
    await page.goto(GUIDE);
    await page.locator("article").evaluate((el) => el.insertAdjacentHTML("afterbegin", '<a id="jump" href="#check-the-exported-file">jump</a>'));
    await page.locator("#jump").click();
    const heading = page.locator("#check-the-exported-file");
    await expect.poll(() => page.evaluate(() => window.scrollY), { timeout: 5000 }).toBeGreaterThan(0);
    // Wait for the smooth scroll to come to rest.
    let last = -1;
    await expect.poll(async () => {
      const y = await page.evaluate(() => window.scrollY);
      const still = y === last;
      last = y;
      return still;
    }, { intervals: [150] }).toBe(true);
    const header = await page.locator("header.mk-header").boundingBox();
    const box = await heading.boundingBox();
    expect(box!.y).toBeGreaterThanOrEqual(header!.y + header!.height);
    // ...and the page did scroll to it rather than stop short of it.
    expect(box!.y).toBeLessThan(header!.y + header!.height + 130);
  });
});

test.describe("not-found page", () => {
  // The browser reports the 404 answer of the page itself as a failed load.
  const notFoundLoad = [/status of 404/];

  test("an unknown address answers 404 with the page and its one way back", async ({ page }) => {
    const errors = watchErrors(page, notFoundLoad);
    const res = await page.goto("/no/such/page");
    expect(res?.status()).toBe(404);
    const main = page.locator(".mk > main.mk-container.mk-center");
    await expect(main.locator(".mk-kicker")).toHaveText("404");
    await expect(main.getByRole("heading", { level: 1 })).toHaveText("This page is not here.");
    await expect(main.locator(".mk-lede")).toHaveText("The address may be mistyped, or the page has moved.");
    await expect(page.locator("header, footer")).toHaveCount(0);
    const links = await page.locator("a").evaluateAll((as) => as.map((a) => [a.textContent, a.getAttribute("href")]));
    expect(links).toEqual([["Back to the home page", "/"]]);
    await expect(page.locator(".mk script")).toHaveCount(0);
    const robots = await page.locator('meta[name="robots"]').evaluateAll((ms) => ms.map((m) => m.getAttribute("content")));
    expect(robots).toContain("noindex");
    await expect(page.locator('link[rel="canonical"]')).toHaveCount(0);

    // Centred in a grid at least as tall as the viewport, 18 px between items.
    const layout = await main.evaluate((el) => {
      const s = getComputedStyle(el);
      return { display: s.display, gap: s.rowGap, tall: el.getBoundingClientRect().height >= window.innerHeight };
    });
    expect(layout).toEqual({ display: "grid", gap: "18px", tall: true });

    const home = await Promise.all([page.waitForURL("**/"), page.getByRole("link", { name: "Back to the home page" }).click()]);
    expect(home).toBeTruthy();
    expect(new URL(page.url()).pathname).toBe("/");
    expect(errors).toEqual([]);
  });

  test("the page is also served under its second name", async ({ page }) => {
    const errors = watchErrors(page);
    const res = await page.goto("/_not-found");
    expect(res?.status()).toBe(200);
    await expect(page.getByRole("heading", { level: 1 })).toHaveText("This page is not here.");
    expect(errors).toEqual([]);
  });
});

test.describe("site stylesheet rules", () => {
  const fixture = `
    <section id="rv" data-reveal><p id="rv-child" class="mk-r" style="--i: 2">Revealed</p></section>
    <div class="mk-app" id="demo-view"><h1 id="demo-h1">Inside the editor</h1></div>`;

  test("a reveal waits for its mark, then rises with its stagger; the embedded editor keeps its own type", async ({ page }) => {
    const errors = watchErrors(page);
    await page.emulateMedia({ reducedMotion: "no-preference" });
    await page.goto(GUIDE);
    await expect(page.locator("html")).toHaveAttribute("data-js", "1");
    await page.locator("article").evaluate((el, html) => el.insertAdjacentHTML("beforeend", html), fixture);
    const child = page.locator("#rv-child");
    await expect(child).toHaveCSS("opacity", "0");
    await page.locator("#rv").evaluate((el) => el.setAttribute("data-in", "1"));
    await expect(child).toHaveCSS("animation-name", "mk-rise");
    await expect(child).toHaveCSS("animation-delay", "0.16s");
    await expect(child).toHaveCSS("opacity", "1", { timeout: 3000 });

    const view = page.locator("#demo-view");
    await expect(view).toHaveCSS("color-scheme", "light");
    await expect(view).toHaveCSS("font-size", "13px");
    await expect(view).toHaveCSS("line-height", "20px");
    const h1Font = await page.locator("#demo-h1").evaluate((el) => getComputedStyle(el).fontFamily);
    expect(h1Font).toMatch(/^"Inter Variable"/);
    // The site's heading colour and weight stay outside the editor.
    await expect(page.locator("#demo-h1")).not.toHaveCSS("font-weight", "500");
    expect(errors).toEqual([]);
  });

  test("with reduced motion asked for, nothing waits for a reveal", async ({ page }) => {
    await page.emulateMedia({ reducedMotion: "reduce" });
    await page.goto(GUIDE);
    await page.locator("article").evaluate((el, html) => el.insertAdjacentHTML("beforeend", html), fixture);
    await expect(page.locator("#rv-child")).toHaveCSS("opacity", "1");
    await expect(page.locator("#rv-child")).toHaveCSS("animation-name", "none");
  });
});

test.describe("the site stylesheet and /app", () => {
  test("the editor page does not load it, and loading it there changes no computed style", async ({ page }) => {
    // Find the stylesheet the site pages carry.
    await page.goto(GUIDE);
    const siteSheets = await page.evaluate(async () => {
      const hrefs = Array.from(document.querySelectorAll<HTMLLinkElement>('link[rel="stylesheet"]')).map((l) => l.href);
      const found: string[] = [];
      for (const href of hrefs) {
        const text = await (await fetch(href)).text();
        if (text.includes(".mk-header")) found.push(href);
      }
      return found;
    });
    expect(siteSheets.length).toBeGreaterThan(0);

    await page.goto("/app");
    await expect(page.locator("[data-app-shell]")).toBeVisible({ timeout: 20_000 });
    // Let the entrance settle so nothing is mid-transition when sampled.
    await page.waitForFunction(() =>
      document.getAnimations().every((a) => a.playState !== "running" || a.effect?.getComputedTiming().endTime === Infinity),
    );
    const loaded = await page.evaluate(() => Array.from(document.querySelectorAll<HTMLLinkElement>('link[rel="stylesheet"]')).map((l) => l.href));
    for (const href of siteSheets) expect(loaded).not.toContain(href);

    const snapshot = () =>
      page.evaluate(() => {
        const props = [
          "color", "background-color", "font-family", "font-size", "font-weight", "letter-spacing", "line-height",
          "margin-top", "padding-left", "display", "outline-style", "color-scheme", "scroll-behavior", "scroll-padding-top",
          "text-transform", "border-bottom-color", "min-height", "overflow-x",
        ];
        const els = [document.documentElement, document.body, ...Array.from(document.body.querySelectorAll("*")).slice(0, 600)];
        return els.map((el) => {
          const s = getComputedStyle(el);
          return `${el.tagName}.${el.getAttribute("class") ?? ""}|` + props.map((p) => s.getPropertyValue(p)).join("|");
        });
      });
    const before = await snapshot();
    await page.evaluate(async (hrefs) => {
      await Promise.all(
        hrefs.map(
          (href) =>
            new Promise<void>((resolve, reject) => {
              const link = document.createElement("link");
              link.rel = "stylesheet";
              link.href = href;
              link.onload = () => resolve();
              link.onerror = () => reject(new Error(`could not load ${href}`));
              document.head.append(link);
            }),
        ),
      );
    }, siteSheets);
    const after = await snapshot();
    expect(after.length).toBe(before.length);
    const changed = after.filter((line, i) => line !== before[i]);
    expect(changed).toEqual([]);
  });
});
