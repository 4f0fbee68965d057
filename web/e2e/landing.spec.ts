// The landing page from the static export: its sections, the live demo with
// the real editor, the page without scripts, reduced motion and its images.
import { test, expect, type Page } from "@playwright/test";

test.describe.configure({ timeout: 90_000 });

/** Strings only the editor's own code carries: canvas, sanitiser, Markdown engine. */
const EDITOR_CODE = ["tq-canvas", "DOMPurify", "markdown-it"];

const SECTION_IDS = ["demo", "tour", "checks-tour", "pdf", "checks", "compare", "download", "faq"];

function watchErrors(page: Page): string[] {
  const errors: string[] = [];
  page.on("console", (msg) => {
    if (msg.type() === "error") errors.push(msg.text());
  });
  page.on("pageerror", (err) => errors.push(String(err)));
  return errors;
}

async function scrollThrough(page: Page) {
  const height = await page.evaluate(() => document.documentElement.scrollHeight);
  for (let y = 0; y <= height; y += 500) {
    await page.evaluate((top) => window.scrollTo({ top, behavior: "instant" }), y);
    await page.waitForTimeout(40);
  }
}

/** Resolves once the page has stopped scrolling: the position unchanged over ten frames in a row. */
async function scrollEnded(page: Page) {
  await page.waitForFunction(
    () =>
      new Promise<boolean>((resolve) => {
        let last = window.scrollY;
        let still = 0;
        const step = () => {
          still = window.scrollY === last ? still + 1 : 0;
          last = window.scrollY;
          if (still >= 10) resolve(true);
          else requestAnimationFrame(step);
        };
        requestAnimationFrame(step);
      }),
    undefined,
    { timeout: 30_000 },
  );
}

const demoCanvas = (page: Page) => page.locator(".mk-demo-view .tq-canvas");

test("every section the header and footer link to exists, and each link lands below the sticky header", async ({ page }) => {
  const errors = watchErrors(page);
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto("/");
  for (const id of SECTION_IDS) await expect(page.locator(`#${id}`), id).toHaveCount(1);
  await expect(page.locator("h1:not(.mk-app *)")).toHaveCount(1);

  const anchors = await page
    .locator("header a[href^='/#'], footer a[href^='/#']")
    .evaluateAll((els) => [...new Set(els.map((a) => a.getAttribute("href")!))]);
  expect(anchors.sort()).toEqual(["/#checks", "/#demo", "/#download", "/#faq", "/#tour"]);

  for (const [name, id] of [["Features", "tour"], ["FAQ", "faq"], ["Live demo", "demo"]] as const) {
    await page.locator(".mk-nav").getByRole("link", { name }).click();
    await expect(page).toHaveURL(new RegExp(`#${id}$`));
    // Smooth scrolling: wait for the scroll to end (however long a busy
    // machine takes), then the target lies just below the sticky header.
    await scrollEnded(page);
    const y = Math.round((await page.locator(`#${id}`).boundingBox())!.y);
    expect(y, id).toBeGreaterThanOrEqual(68);
    expect(y, id).toBeLessThan(200);
  }
  await page.locator(".mk-cta").click();
  await expect(page).toHaveURL(/#download$/);
  await expect(page.locator("#download h2")).toBeInViewport();
  expect(errors).toEqual([]);
});

test("the demo is the real editor, loaded only when it mounts, on the sample already repaired", async ({ page }) => {
  const errors = watchErrors(page);
  const scripts: { url: string; body: string }[] = [];
  page.on("response", async (res) => {
    if (res.request().resourceType() !== "script") return;
    scripts.push({ url: res.url(), body: await res.text().catch(() => "") });
  });
  const response = await page.goto("/");
  const html = await response!.text();

  // The markup and every script it names carry nothing of the editor.
  const named = [...html.matchAll(/<(?:script[^>]*\ssrc|link[^>]*\shref)="(\/_next\/[^"]+\.js)"/g)].map((m) => m[1]);
  expect(named.length).toBeGreaterThan(0);
  for (const path of named) {
    const body = await (await page.request.get(path)).text();
    for (const mark of EDITOR_CODE) expect(body.includes(mark), `${path} holds ${mark}`).toBe(false);
  }
  expect(html).not.toContain("tq-canvas");

  await expect(demoCanvas(page).locator(".tq-block").first()).toBeVisible({ timeout: 30_000 });
  // After the mount, the editor's code came over the wire.
  const lazy = scripts.filter((s) => EDITOR_CODE.some((mark) => s.body.includes(mark)));
  expect(lazy.length).toBeGreaterThan(0);
  expect(lazy.every((s) => !named.some((n) => s.url.endsWith(n)))).toBe(true);

  // Repaired on the first look.
  const text = (await demoCanvas(page).textContent()) ?? "";
  expect(text).toContain("Northwind Q3 plan");
  for (const fault of ["【", "utm_source", "[^2]"]) expect(text).not.toContain(fault);

  // A click on a paragraph opens its editor; typing changes it.
  const paragraph = demoCanvas(page).locator(".tq-block", { hasText: "The self-serve tier is on track" });
  await paragraph.click();
  await expect(demoCanvas(page).locator(".tq-edit")).toBeVisible();
  await page.keyboard.press("Control+End");
  await page.keyboard.type(" Typed in the demo.");
  await page.keyboard.press("Escape");
  await expect(demoCanvas(page).locator(".tq-edit")).toHaveCount(0);
  await expect(demoCanvas(page)).toContainText("Typed in the demo.");

  // Embedded: no theme on the page around it, nothing written to the library.
  await page.waitForTimeout(1800);
  expect(await page.evaluate(() => document.documentElement.hasAttribute("data-theme"))).toBe(false);
  const libraryEntries = await page.evaluate(async () => {
    const names = (await indexedDB.databases()).map((d) => d.name);
    if (!names.includes("markdown-library")) return 0;
    return new Promise<number>((resolve) => {
      const open = indexedDB.open("markdown-library");
      open.onsuccess = () => {
        const db = open.result;
        const stores = Array.from(db.objectStoreNames);
        if (!stores.length) return resolve(0);
        let total = 0;
        const tx = db.transaction(stores, "readonly");
        for (const s of stores) tx.objectStore(s).count().onsuccess = (e) => (total += (e.target as IDBRequest<number>).result);
        tx.oncomplete = () => resolve(total);
      };
      open.onerror = () => resolve(-1);
    });
  });
  expect(libraryEntries).toBe(0);
  expect(errors).toEqual([]);
});

test("without scripts every section shows at once and the demo is its empty frame", async ({ browser, baseURL }) => {
  const context = await browser.newContext({ javaScriptEnabled: false, baseURL });
  const page = await context.newPage();
  await page.goto("/");
  expect(await page.evaluate(() => document.documentElement.hasAttribute("data-js"))).toBe(false);
  await scrollThrough(page);
  for (const id of SECTION_IDS) await expect(page.locator(`#${id}`)).toBeVisible();
  // Nothing waits for a reveal; only the hero's short entrance may still be playing.
  const hidden = () =>
    page
      .locator(".mk-r, .mk-glass, .mk-hero-text > *")
      .evaluateAll((els) => els.filter((el) => getComputedStyle(el).opacity !== "1").length);
  await expect.poll(hidden, { timeout: 3000 }).toBe(0);
  const view = page.locator(".mk-demo-view");
  await expect(view.locator("> .tq-app[data-embedded]")).toHaveCount(1);
  expect(await view.evaluate((el) => el.querySelector(".tq-app")!.childElementCount)).toBe(0);
  await context.close();
});

test("with reduced motion nothing animates and the marquee stands still without its copy", async ({ browser, baseURL }) => {
  const context = await browser.newContext({ reducedMotion: "reduce", baseURL });
  const page = await context.newPage();
  await page.goto("/");
  await expect(demoCanvas(page).locator(".tq-block").first()).toBeVisible({ timeout: 30_000 });
  await scrollThrough(page);
  await page.evaluate(() => window.scrollTo(0, 0));
  const running = await page.evaluate(() =>
    // Colour fades of the header (transitions) are not motion; animations are.
    document.getAnimations().filter((a) => a instanceof CSSAnimation && a.playState === "running").map((a) => {
      const target = (a.effect as KeyframeEffect | null)?.target as Element | null;
      return `${(a as CSSAnimation).animationName ?? "?"} on ${target?.className ?? "?"}`;
    }),
  );
  expect(running).toEqual([]);
  await expect(page.locator(".mk-marquee-track > [aria-hidden='true']")).toBeHidden();
  await expect(page.locator(".mk-marquee-track > :not([aria-hidden])")).toBeVisible();
  await context.close();
});

test("the marquee repeats its ten marks once, the copy hidden from assistive technology", async ({ page }) => {
  await page.goto("/");
  const lists = page.locator(".mk-marquee-track > ul");
  await expect(lists).toHaveCount(2);
  await expect(lists.nth(0).locator("li")).toHaveCount(10);
  await expect(lists.nth(1)).toHaveAttribute("aria-hidden", "true");
  expect(await lists.nth(1).innerText()).toBe(await lists.nth(0).innerText());
  const preloaded = await page.locator("head link[rel='preload'][as='image']").evaluateAll((els) =>
    els.map((e) => e.getAttribute("href")),
  );
  const shown = await lists.nth(0).locator("img").evaluateAll((els) => els.map((e) => e.getAttribute("src")));
  expect(preloaded).toEqual(shown);
});

test("every image loads at the size its markup gives; screenshots load lazily", async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto("/");
  const lazy = await page.locator(".mk-tour img").evaluateAll((els) => els.map((e) => e.getAttribute("loading")));
  expect(lazy).toEqual(["lazy", "lazy", "lazy", "lazy"]);
  await scrollThrough(page);
  const images = page.locator(".mk img:not(.mk-app *)");
  await expect
    .poll(() => images.evaluateAll((els) => els.filter((e) => !(e as HTMLImageElement).complete).length), { timeout: 20_000 })
    .toBe(0);
  const sizes = await images.evaluateAll((els) =>
    (els as HTMLImageElement[]).map((img) => ({
      src: img.getAttribute("src"),
      natural: `${img.naturalWidth}x${img.naturalHeight}`,
      markup: `${img.getAttribute("width")}x${img.getAttribute("height")}`,
    })),
  );
  expect(sizes.length).toBe(24);
  for (const s of sizes) expect(s.natural, s.src!).toBe(s.markup);
  const types = await page.evaluate(() =>
    performance.getEntriesByType("resource").filter((r) => r.name.includes("/shots/")).map((r) => r.name.split("/").pop()),
  );
  expect(types.sort()).toEqual(["canvas.webp", "fixes.webp", "inspector.webp", "library.webp"]);
});

test("in the demo the edges open the chapters and the menu, without the library row or the edge tip", async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.goto("/");
  await expect(demoCanvas(page).locator(".tq-block").first()).toBeVisible({ timeout: 30_000 });
  const view = page.locator(".mk-demo-view");
  await view.scrollIntoViewIfNeeded();
  const box = (await view.boundingBox())!;
  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + box.width / 2, y);
  await page.mouse.move(box.x + box.width - 10, y);
  const menu = view.locator('.tq-edge[data-edge="right"]');
  await expect(menu).toHaveAttribute("data-open", "");
  const rows = await menu.locator(".tq-row-label").allTextContents();
  expect(rows).toContain("Export PDF…");
  expect(rows).not.toContain("Library");
  expect(rows).not.toContain("Open…");
  await page.mouse.move(box.x + box.width / 2, y);
  await page.mouse.move(box.x + 6, y);
  await expect(view.locator('.tq-edge[data-edge="left"]')).toHaveAttribute("data-open", "");
  await expect(view.locator(".tq-chapter").first()).toHaveText("Northwind Q3 plan: shipping the self-serve tier");
  await expect(page.locator(".tq-toast")).toHaveCount(0);
});
