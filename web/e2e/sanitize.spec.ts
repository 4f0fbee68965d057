// Hostile documents rendered through the real pipeline (engine, blocks,
// sanitiser, media policy) into a live page of Debian's Chromium.
import { test, expect, type Page } from "@playwright/test";
import fs from "node:fs";
import path from "node:path";
import { openHarness } from "./harness/page";

const corpora = "/work/shared/corpora";
const vectors: { title: string; payload: string }[] = JSON.parse(
  fs.readFileSync(path.join(corpora, "xss", "domPurify-vectors.json"), "utf8"),
);
const leakPage = fs.readFileSync(path.join(corpora, "leaks", "leak.html"), "utf8");

/** Renders each text as a document with remote content off, into its own `.md-doc`. */
async function renderDocuments(page: Page, texts: string[], remoteImages = false): Promise<void> {
  await page.evaluate(
    ({ texts, remoteImages }) => {
      const w = window as unknown as {
        __tq: {
          parseDocument(t: string): { blocks: { html: string }[] };
          sanitizeHtml(h: string, p: object): string;
        };
        __fired: string[];
      };
      w.__fired = [];
      for (const name of ["alert", "confirm", "prompt", "print", "open"] as const) {
        (window as unknown as Record<string, unknown>)[name] = (...args: unknown[]) => {
          w.__fired.push(`${name}(${args.map(String).join(",")})`);
        };
      }
      const policy = { remoteImages, resolveImage: () => null, tone: "light" };
      const host = document.createElement("div");
      host.id = "docs";
      document.body.appendChild(host);
      for (const text of texts) {
        const doc = document.createElement("article");
        doc.className = "md-doc";
        doc.innerHTML = w.__tq.parseDocument(text).blocks.map((b) => w.__tq.sanitizeHtml(b.html, policy)).join("");
        host.appendChild(doc);
      }
    },
    { texts, remoteImages },
  );
  // Give loads, handlers, timers and meta refreshes a chance to fire.
  await page.waitForTimeout(1500);
}

async function findings(page: Page) {
  return page.evaluate(() => {
    const host = document.getElementById("docs")!;
    const handlers: string[] = [];
    const dangerous: string[] = [];
    for (const el of Array.from(host.querySelectorAll("*"))) {
      for (const a of Array.from(el.attributes)) {
        if (/^on/i.test(a.name)) handlers.push(`${el.localName}[${a.name}]`);
        const urlAttr = /^(href|xlink:href|src|action|formaction|poster|data|background|lowsrc|dynsrc)$/i.test(a.name);
        if (urlAttr && /^\s*(javascript|vbscript|data:text\/html)/i.test(a.value)) dangerous.push(`${el.localName}[${a.name}]`);
      }
      if (["script", "style", "form", "object", "embed", "link", "meta", "base", "button", "select", "textarea", "foreignobject", "use"].includes(el.localName.toLowerCase())) {
        dangerous.push(el.localName);
      }
    }
    const frames = Array.from(host.querySelectorAll("iframe")).map((f) => f.getAttribute("sandbox"));
    return { fired: (window as unknown as { __fired: string[] }).__fired, handlers, dangerous, frames };
  });
}

test.describe("sanitiser in the browser", () => {
  test("DOMPurify's vectors: nothing runs, no handler survives, nothing is fetched, no navigation", async ({ page }) => {
    const watch = await openHarness(page);
    const before = watch.all.length;
    const url = page.url();
    let popups = 0;
    page.on("popup", () => popups++);
    await renderDocuments(page, vectors.map((v) => v.payload));
    const f = await findings(page);
    expect(f.fired).toEqual([]);
    expect(f.handlers).toEqual([]);
    expect(f.dangerous).toEqual([]);
    expect(f.frames.every((s) => s !== null)).toBe(true);
    expect(watch.offsite).toEqual([]);
    // Only the page's own fonts may load for the new text.
    expect(watch.all.slice(before).filter((u) => !/\/_next\/static\/media\//.test(u))).toEqual([]);
    expect(page.url()).toBe(url);
    expect(popups).toBe(0);
  });

  test("HTTPLeaks: with remote content off no request reaches leaking.via", async ({ page }) => {
    const watch = await openHarness(page);
    const before = watch.all.length;
    await renderDocuments(page, [leakPage]);
    // Scroll everything into view so lazy loads would trigger.
    await page.evaluate(() => document.getElementById("docs")!.scrollIntoView({ block: "end" }));
    await page.waitForTimeout(800);
    expect(watch.offsite).toEqual([]);
    expect(watch.all.slice(before).filter((u) => u.includes("leaking.via"))).toEqual([]);
    const f = await findings(page);
    expect(f.fired).toEqual([]);
    expect(f.handlers).toEqual([]);
  });

  test("with remote content on, images load without referrer and frames stay sandboxed", async ({ page }) => {
    const watch = await openHarness(page);
    await renderDocuments(page, [`![cat](https://images.example.test/cat.png)\n\n<iframe src="https://frames.example.test/"></iframe>`], true);
    expect(watch.offsite.some((u) => u.includes("images.example.test/cat.png"))).toBe(true);
    const f = await findings(page);
    expect(f.frames).toEqual(["allow-scripts allow-same-origin allow-presentation"]);
    const img = page.locator("#docs img");
    await expect(img).toHaveAttribute("referrerpolicy", "no-referrer");
  });
});
