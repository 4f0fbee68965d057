import { test, expect, type Page } from "@playwright/test";
import { installFakeHost } from "./support/fake-host";
import { MENU_SPEC } from "../menus/menu-spec";
import { commandLines, parseMenuText } from "../menus/menu-text";

// Every item of the shipped menu bar, chosen in the running app: it must
// either act (something on the page, in the window's state or towards the
// host changes) or be reported to the host as disabled. Ids the host acts on
// itself never reach the page.

const PATH = "/home/tester/walk.md";
const DOC = "# Walk\n\nA paragraph with a word.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n```js\nx\n```\n";
const HOST_IDS = ["new-window", "always-on-top", "fullscreen", "quit"];

interface Report {
  on: string[];
  off: string[];
}

async function lastReport(page: Page): Promise<Report> {
  const payload = await page.evaluate(() =>
    String(window.__fakeHost.calls.filter((c) => c[0] === "emit" && c[1] === "menu-state").at(-1)?.[2] ?? ""),
  );
  const params = new URLSearchParams(JSON.parse(JSON.stringify(payload)));
  return { on: params.getAll("on"), off: params.getAll("off") };
}

/** A fingerprint of everything a command could change. */
function fingerprint(page: Page): Promise<string> {
  return page.evaluate(() => {
    const w = window as unknown as { __mutations?: number };
    if (w.__mutations === undefined) {
      w.__mutations = 0;
      new MutationObserver((list) => (w.__mutations! += list.length)).observe(document, {
        subtree: true, childList: true, attributes: true, characterData: true,
      });
    }
    // Menu-state reports (and the label look-up each one makes) and the disk
    // watcher's polling are not an item's effect.
    const background = ["shell:window.label", "file_mtime"];
    const calls = window.__fakeHost.calls.filter(
      (c) => !(c[0] === "emit" && c[1] === "menu-state") && !background.includes(String(c[0])),
    ).length;
    const storage = JSON.stringify(Object.entries(localStorage).sort());
    const active = document.activeElement ? document.activeElement.outerHTML.slice(0, 80) : "";
    return JSON.stringify([w.__mutations, calls, storage, active, location.href]);
  });
}

test("every menu item acts or shows disabled", async ({ page }) => {
  test.setTimeout(240_000);
  await page.addInitScript(installFakeHost, { pending: PATH, files: { [PATH]: DOC }, confirm: false });
  await page.goto("/app");
  await expect(page.locator(".tq-canvas h1")).toHaveText("Walk", { timeout: 30_000 });
  await expect.poll(async () => (await lastReport(page)).off.length).toBeGreaterThan(0);

  const ids = commandLines(parseMenuText(MENU_SPEC)).map((c) => c.id).filter((id) => !HOST_IDS.includes(id));
  const inert: string[] = [];
  for (const id of ids) {
    const report = await lastReport(page);
    if (report.off.includes(id)) continue;
    // Back on the document screen, with nothing open, before each item.
    await page.keyboard.press("Escape");
    // Let the page settle first (toasts, timers), so only the item's own effect counts.
    let before = await fingerprint(page);
    for (let t = 0; t < 30; t++) {
      await page.waitForTimeout(150);
      const now = await fingerprint(page);
      if (now === before) break;
      before = now;
    }
    await page.evaluate((i) => window.__fakeHost.deliver("menu", i), id);
    let acted = false;
    for (let t = 0; t < 10 && !acted; t++) {
      await page.waitForTimeout(100);
      acted = (await fingerprint(page)) !== before || (await lastReport(page)).on.includes(id);
    }
    if (!acted) inert.push(id);
    // Commands that leave the document (New, Close) are undone by reopening it.
    if ((await page.locator(".tq-canvas h1").filter({ hasText: "Walk" }).count()) === 0) {
      await page.evaluate((p) => window.__fakeHost.deliver("open-path", p), PATH);
      await expect(page.locator(".tq-canvas h1")).toHaveText("Walk", { timeout: 10_000 });
    }
  }
  expect(inert, "menu items that neither act nor show disabled").toEqual([]);
});
