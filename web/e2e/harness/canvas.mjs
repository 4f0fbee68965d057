// The canvas test bundle (support/canvas-harness-entry.tsx) and how a page
// gets it: the /app page with the application's stylesheets but none of its
// scripts, and the bundle served from a routed address. Shared by the canvas
// browser tests and the canvas benchmark.
import { rolldown } from "rolldown";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const web = path.resolve(here, "..", "..");
const BUNDLE_URL = "http://harness.test/canvas.js";

let built = null;
/** Bundles the harness once per process; answers the script text. */
export function buildCanvasHarness() {
  built ??= (async () => {
    const bundle = await rolldown({
      input: path.join(web, "e2e", "support", "canvas-harness-entry.tsx"),
      platform: "browser",
      resolve: { alias: { "@": web } },
      transform: { define: { "process.env.NODE_ENV": '"production"' }, jsx: "react-jsx" },
      // Stylesheets come with the page; the bundler takes none.
      plugins: [{ name: "no-css", load: (id) => (id.endsWith(".css") ? { code: "", moduleType: "js" } : null) }],
      logLevel: "silent",
    });
    const { output } = await bundle.generate({ format: "iife", codeSplitting: false });
    await bundle.close();
    return output[0].code;
  })();
  return built;
}

// Every script but the theme boot, which sets the look before first paint.
const SCRIPTS = /<script(?![^>]*\bid="tq-theme-boot")[^>]*>[\s\S]*?<\/script>/g;

/** Opens the harness on `page` at `origin` (e.g. http://127.0.0.1:4173). */
export async function openCanvasHarness(page, origin) {
  const code = await buildCanvasHarness();
  const pageUrl = `${origin}/app`;
  await page.route(pageUrl, async (route) => {
    const response = await route.fetch();
    const html = (await response.text()).replace(SCRIPTS, "");
    await route.fulfill({ response, body: html, headers: { ...response.headers(), "content-type": "text/html; charset=utf-8" } });
  });
  await page.route(BUNDLE_URL, (route) => route.fulfill({ body: code, contentType: "text/javascript; charset=utf-8" }));
  await page.goto(pageUrl);
  await page.addScriptTag({ url: BUNDLE_URL });
}
