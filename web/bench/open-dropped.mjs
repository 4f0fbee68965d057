// Opens a text in the built application the way a user does: the library
// screen of /app, then the file dropped on the window. Shared by the
// benchmarks that time work on an open document.

/** A new page of `browser` on the /app served at `port`, showing `text` as a dropped file. */
export async function openDropped(browser, port, text) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.goto(`http://127.0.0.1:${port}/app`);
  await page.waitForSelector("main#main .tq-dash-title", { timeout: 30_000 });
  await page.evaluate((text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], "bench.md", { type: "text/markdown" }));
    window.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
  }, text);
  await page.waitForSelector(".tq-canvas h1");
  return page;
}
