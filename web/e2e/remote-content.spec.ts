import { test, expect, type Page } from "@playwright/test";
import http from "node:http";
import type { AddressInfo } from "node:net";
import { installFakeHost } from "./support/fake-host";

// Remote content off holds for addresses the URL parser reads as remote
// however they are written (a tab inside the scheme, a control character
// before it): opening the document, copying it as rich text and exporting
// it as HTML or Word send nothing to the picture server, in the desktop
// program's branch, where local pictures are files. The HTML export still
// names the blocked pictures by their address, for its reader's browser.

const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);

let server: http.Server;
let port = 0;
const asked: string[] = [];

test.beforeAll(async () => {
  server = http.createServer((req, res) => {
    asked.push(req.url ?? "");
    res.writeHead(200, { "content-type": "image/png", "access-control-allow-origin": "*" });
    res.end(PNG);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  port = (server.address() as AddressInfo).port;
});

test.afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

const PATH = "/home/tester/field-notes.md";

function source(): string {
  return [
    "# Field notes",
    "",
    `<img src="ht&#9;tp://127.0.0.1:${port}/tab.png" alt="Tabbed">`,
    "",
    `<img src="&#x01;http://127.0.0.1:${port}/control.png" alt="Controlled">`,
    "",
    "The end.",
    "",
  ].join("\n");
}

async function openDocument(page: Page): Promise<void> {
  await page.addInitScript(installFakeHost, { pending: PATH, files: { [PATH]: source() }, exportFolder: "/home/tester/out" });
  await page.goto("/app");
  await expect(page.locator(".tq-canvas h1").first()).toHaveText("Field notes", { timeout: 20_000 });
}

/** Chooses an item of the right-click Document menu, as a person does. */
async function documentMenu(page: Page, item: string): Promise<void> {
  await page.locator(".tq-canvas .tq-block", { hasText: "The end." }).click({ button: "right" });
  await page.getByRole("menu", { name: "Document" }).getByRole("menuitem", { name: item }).click();
}

test.describe("remote content off, whatever way an address is written", () => {
  test.describe.configure({ timeout: 90_000 });

  test("opening, a rich copy and the HTML and Word exports ask the picture server for nothing", async ({ page, context }) => {
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await openDocument(page);
    const blocked = page.locator(".tq-canvas .md-blocked[data-blocked=remote]");
    await expect(blocked).toHaveCount(2, { timeout: 20_000 });
    await expect(blocked.first()).toContainText("Remote image not loaded");

    await documentMenu(page, "Copy as rich text");
    await expect(page.getByText("Copied. Paste it into Teams, Word, an email or a doc.")).toBeVisible({ timeout: 20_000 });
    const copied = await page.evaluate(async () => {
      const [item] = await navigator.clipboard.read();
      return (await item.getType("text/html")).text();
    });
    // The copy names both pictures by their address; the page never loaded them.
    expect(copied).toContain(`tp://127.0.0.1:${port}/tab.png`);
    expect(copied).toContain(`http://127.0.0.1:${port}/control.png`);

    await documentMenu(page, "Export HTML…");
    await expect(page.getByText("HTML exported")).toBeVisible({ timeout: 20_000 });
    const html = await page.evaluate(() => window.__fakeHost.files["/home/tester/out/export.html"]);
    expect(html).toContain(`<img src="ht\ttp://127.0.0.1:${port}/tab.png" alt="Tabbed">`);
    expect(html).toContain(`<img src="\u0001http://127.0.0.1:${port}/control.png" alt="Controlled">`);

    await documentMenu(page, "Export Word…");
    await expect(page.getByText("Word document exported")).toBeVisible({ timeout: 20_000 });
    expect(await page.evaluate(() => window.__fakeHost.written["/home/tester/out/export.docx"])).toBeGreaterThan(0);

    // Whatever was still on its way has had the time to arrive.
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));
    expect(asked).toEqual([]);
  });
});
