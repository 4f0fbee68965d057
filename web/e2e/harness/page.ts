// Opens /app with the test harness loaded and every request off the test
// server recorded and aborted, so nothing ever leaves the machine.
import type { Page, Request } from "@playwright/test";
import { buildHarness } from "./build.mjs";
import { injectScript } from "./inject";

export type Watch = { offsite: string[]; all: string[] };

export async function openHarness(page: Page, opts: { path?: string } = {}): Promise<Watch> {
  const file = await buildHarness();
  const watch: Watch = { offsite: [], all: [] };
  await page.route("**/*", (route) => {
    const url = new URL(route.request().url());
    if (url.hostname === "127.0.0.1") return route.continue();
    watch.offsite.push(route.request().url());
    return route.abort();
  });
  page.on("request", (r: Request) => watch.all.push(r.url()));
  await page.goto(opts.path ?? "/app");
  await injectScript(page, "harness.js", { file });
  // The export may come from an older build without the head stylesheet.
  await page.evaluate(() => {
    const w = window as unknown as { __tq: { documentHeadCss: string } };
    if (!document.getElementById("md-doc-css")) {
      const style = document.createElement("style");
      style.id = "md-doc-css";
      style.textContent = w.__tq.documentHeadCss;
      document.head.appendChild(style);
    }
  });
  return watch;
}
