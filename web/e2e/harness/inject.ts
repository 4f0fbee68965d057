// Loads a test bundle into the page from a made-up address answered by the
// test itself. addScriptTag({ path }) or ({ content }) sends the whole text
// over the protocol inline, which for a bundle of many megabytes can outlast
// the action timeout on a busy machine; a routed request streams it instead.
import type { Page } from "@playwright/test";
import fs from "node:fs";

const HOST = "http://harness.test/";
const cache = new Map<string, Promise<Buffer>>();

function bytesOf(source: { file: string } | { code: string }): Promise<Buffer> {
  if ("code" in source) return Promise.resolve(Buffer.from(source.code));
  let read = cache.get(source.file);
  if (!read) {
    read = fs.promises.readFile(source.file);
    cache.set(source.file, read);
  }
  return read;
}

/**
 * Adds the bundle as a script from HOST + name. Registered after the test's
 * own routes, so it wins over a catch-all that aborts everything else.
 */
export async function injectScript(page: Page, name: string, source: { file: string } | { code: string }): Promise<void> {
  const body = await bytesOf(source);
  const url = HOST + name;
  await page.route(url, (route) => route.fulfill({ body, contentType: "text/javascript; charset=utf-8" }));
  await page.addScriptTag({ url });
}
