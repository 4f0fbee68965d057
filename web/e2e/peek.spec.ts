// The link preview panel of the browser build in real Chromium: a click on a
// link opens it, with history, Escape, the grip and its stored width at two
// window sizes, previews off, the frame or the preview card; and the framing
// rule checked against what Chromium really frames, served on 127.0.0.1.
import { test, expect, type Page } from "@playwright/test";
import http from "node:http";
import type { AddressInfo } from "node:net";
import { isFramable } from "../links/meta-parse";

test.describe.configure({ timeout: 120_000 });

const panel = (page: Page) => page.getByRole("complementary", { name: "Link preview" });

function record(url: string, framable: boolean) {
  const host = new URL(url).host;
  return { url, title: `Title of ${host}`, description: `About ${host}`, image: null, site: host, icon: null, framable };
}

async function openDoc(page: Page, text: string, settings: Record<string, unknown> = {}, framable = false) {
  const lookups: string[] = [];
  await page.route("**/api/link-preview?**", (route) => {
    const url = new URL(route.request().url()).searchParams.get("url")!;
    lookups.push(url);
    return route.fulfill({ json: record(url, framable) });
  });
  await page.route("https://*.example/**", (route) =>
    route.fulfill({ contentType: "text/html", body: "<!doctype html><title>framed</title><p>The framed page</p>" }),
  );
  await page.goto("/app");
  await page.evaluate((s) => {
    localStorage.setItem("edge-tip", "1");
    localStorage.setItem("reading", JSON.stringify(s));
  }, settings);
  await page.reload();
  await pasteAsNew(page, text);
  return lookups;
}

// The library screen is drawn by the static page before its script listens
// for pastes, so a paste that comes too early is sent again.
async function pasteAsNew(page: Page, text: string) {
  const block = page.locator(".tq-canvas .tq-block").first();
  for (let i = 0; i < 10; i += 1) {
    await page.evaluate((t) => {
      const data = new DataTransfer();
      data.setData("text/plain", t);
      document.body.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    }, text);
    if (await block.waitFor({ timeout: 3000 }).then(() => true, () => false)) return;
  }
  await expect(block).toBeVisible();
}

const links = (n: number) =>
  "# Sources\n\n" + Array.from({ length: n }, (_, i) => `- [Source ${i}](https://s${i}.example/page)`).join("\n") + "\n";

test("a link opens the panel; history, Back and Forward, the 20-address limit, Escape and Close", async ({ page }) => {
  await page.setViewportSize({ width: 1400, height: 900 });
  await openDoc(page, links(22));
  const link = (i: number) => page.locator(".tq-canvas a", { hasText: new RegExp(`^Source ${i}$`) });
  await link(0).click();
  await expect(panel(page)).toBeVisible();
  await expect(panel(page).locator(".tq-peek-title span")).toHaveText("https://s0.example/page");
  await expect(panel(page).locator(".tq-peek-title b")).toHaveText("Title of s0.example");
  const back = panel(page).getByRole("button", { name: "Back" });
  const forward = panel(page).getByRole("button", { name: "Forward" });
  await expect(back).toBeDisabled();
  await link(1).click();
  await link(1).click(); // the same address again adds nothing
  await back.click();
  await expect(panel(page).locator(".tq-peek-title span")).toHaveText("https://s0.example/page");
  await expect(back).toBeDisabled();
  await expect(forward).toBeEnabled();
  await forward.click();
  await expect(forward).toBeDisabled();
  // A page that forbids framing gets the preview card in a browser.
  await expect(panel(page).getByText("This site doesn't allow being shown inside other apps.")).toBeVisible();
  for (let i = 2; i < 22; i++) await link(i).click();
  // 22 addresses seen, 20 kept: Back 19 times reaches s2, then stops.
  for (let i = 0; i < 19; i++) await back.click();
  await expect(panel(page).locator(".tq-peek-title span")).toHaveText("https://s2.example/page");
  await expect(back).toBeDisabled();
  // Escape in a field leaves it open; elsewhere it closes.
  await page.evaluate(() => {
    const input = document.createElement("input");
    input.id = "probe-field";
    document.body.append(input);
  });
  await page.locator("#probe-field").focus();
  await page.keyboard.press("Escape");
  await expect(panel(page)).toBeVisible();
  await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
  await page.keyboard.press("Escape");
  await expect(panel(page)).toBeHidden();
  await link(3).click();
  await panel(page).getByRole("button", { name: "Close" }).click();
  await expect(panel(page)).toBeHidden();
  // Ctrl-click leaves the preview closed (the browser's own handling).
  await link(4).click({ modifiers: ["Control"] });
  await expect(panel(page)).toBeHidden();
});

for (const [width, expected] of [[1400, 1080], [700, 420]] as const) {
  test(`the grip in a ${width} px window gives ${expected} px and the width is kept`, async ({ page }) => {
    await page.setViewportSize({ width, height: 800 });
    await openDoc(page, links(2), {}, true);
    await page.locator(".tq-canvas a", { hasText: /^Source 0$/ }).click();
    await expect(panel(page)).toBeVisible();
    // A framable page shows in the frame.
    await expect(page.frameLocator(".tq-peek-body iframe").getByText("The framed page")).toBeVisible();
    const grip = panel(page).getByRole("separator", { name: "Resize the preview" });
    const box = (await grip.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(5, box.y + box.height / 2, { steps: 5 });
    await page.mouse.up();
    await expect.poll(async () => Math.round((await panel(page).boundingBox())!.width)).toBe(expected);
    expect(await page.evaluate(() => localStorage.getItem("peek-width"))).toBe(String(expected));
    await page.reload();
    await pasteAsNew(page, "[again](https://again.example/)\n");
    await page.locator(".tq-canvas a", { hasText: "again" }).click();
    await expect.poll(async () => Math.round((await panel(page).boundingBox())!.width)).toBe(expected);
  });
}

test("with a preview open, one Escape closes only the chapters or links panel asked for", async ({ page }) => {
  await page.setViewportSize({ width: 1400, height: 900 });
  await openDoc(page, links(3));
  await page.locator(".tq-canvas a", { hasText: /^Source 0$/ }).click();
  await expect(panel(page)).toBeVisible();
  const left = page.locator(".tq-edge[data-edge=left]");
  for (const [keys, open] of [
    ["Control+Shift+O", () => expect(left).toHaveAttribute("data-open", "")],
    ["Control+Shift+U", () => expect(page.getByRole("heading", { name: "Links and footnotes" })).toBeVisible()],
  ] as const) {
    await page.keyboard.press(keys);
    await open();
    await page.keyboard.press("Escape");
    await expect(left).not.toHaveAttribute("data-open");
    await expect(page.getByRole("heading", { name: "Links and footnotes" })).toBeHidden();
    await expect(panel(page), `after ${keys}`).toBeVisible();
  }
  await page.keyboard.press("Escape");
  await expect(panel(page)).toBeHidden();
});

test("with previews off nothing is looked up until asked, and only for that address", async ({ page }) => {
  await page.setViewportSize({ width: 1200, height: 800 });
  const lookups = await openDoc(page, links(2), { previews: false, remoteImages: false }, true);
  await page.locator(".tq-canvas a", { hasText: /^Source 0$/ }).click();
  await expect(panel(page).getByRole("heading", { name: "Link previews are off" })).toBeVisible();
  await expect(panel(page).locator(".tq-peek-title b")).toHaveText("s0.example");
  await page.waitForTimeout(500);
  expect(lookups).toEqual([]);
  await panel(page).getByRole("button", { name: "Load preview" }).click();
  await expect(page.frameLocator(".tq-peek-body iframe").getByText("The framed page")).toBeVisible();
  expect(lookups).toEqual(["https://s0.example/page"]);
  await page.locator(".tq-canvas a", { hasText: /^Source 1$/ }).click();
  await expect(panel(page).getByRole("heading", { name: "Link previews are off" })).toBeVisible();
  expect(lookups).toEqual(["https://s0.example/page"]);
});

test("the framing rule matches what Chromium frames", async ({ page }) => {
  const cases: [string | null, string | null][] = [
    [null, null],
    ["DENY", null],
    ["SAMEORIGIN", null],
    ["deny", null],
    ["ALLOW-FROM https://a.example/", null],
    ["nonsense", null],
    ["DENY, SAMEORIGIN", null],
    [null, "frame-ancestors 'none'"],
    [null, "frame-ancestors *"],
    [null, "frame-ancestors 'self'"],
    [null, "default-src 'self'; frame-ancestors * 'none'"],
    [null, "frame-ancestors *, frame-ancestors 'none'"],
    ["DENY", "frame-ancestors *"],
    [null, "script-src 'none'"],
  ];
  const server = http.createServer((req, res) => {
    const i = Number(new URL(req.url!, "http://x").searchParams.get("case"));
    const [xfo, csp] = cases[i]!;
    const headers: Record<string, string> = { "Content-Type": "text/html" };
    if (xfo) headers["X-Frame-Options"] = xfo;
    if (csp) headers["Content-Security-Policy"] = csp;
    res.writeHead(200, headers);
    res.end(`<!doctype html><p id="inside">case ${i}</p>`);
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const port = (server.address() as AddressInfo).port;
  try {
    await page.goto("/app");
    for (let i = 0; i < cases.length; i++) {
      const src = `http://127.0.0.1:${port}/?case=${i}`;
      // A frame fires its load event once it shows the page or the refusal.
      await page.evaluate(
        (s) =>
          new Promise<void>((loaded) => {
            document.querySelector("#probe")?.remove();
            const f = document.createElement("iframe");
            f.id = "probe";
            f.onload = () => loaded();
            f.src = s;
            document.body.append(f);
          }),
        src,
      );
      const frame = await (await page.waitForSelector("#probe", { state: "attached" })).contentFrame();
      const shown = frame ? await frame.locator("#inside").count().catch(() => 0) : 0;
      expect(isFramable(cases[i]![0], cases[i]![1]), JSON.stringify(cases[i])).toBe(shown === 1);
    }
  } finally {
    server.close();
  }
});
