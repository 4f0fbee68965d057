import { test, expect, type Page } from "@playwright/test";
import { installFakeHost } from "./support/fake-host";

// The PDF inspector in the real app, opened the way a person opens it: the
// page checks on documents that cut things off, their quick fixes, "Show
// page" and "Go to source", the page setup, zoom, Escape, and the export:
// the browser's print dialog here, and with a stand-in host the desktop path.

const PNG_1x1 = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==",
  "base64",
);

const wideTable = (() => {
  const cols = Array.from({ length: 14 }, (_, i) => `Column${i}_withalongunbreakableheading`);
  const row = cols.map((_, i) => `value_${i}_withoutanyplacetobreak`);
  return `| ${cols.join(" | ")} |\n|${cols.map(() => "---").join("|")}|\n| ${row.join(" | ")} |\n`;
})();
const filler = Array.from({ length: 40 }, (_, i) => `Paragraph ${i} of steady filler text that takes a line or two on the page.`).join("\n\n");

const FIXTURES = {
  table: `# Quarterly figures\n\nIntro line.\n\n${wideTable}`,
  missing: `# Pictures\n\n${filler}\n\n![Site plan](plans/site-plan.png)\n`,
  remote: `# Remote\n\nBefore.\n\n![Logo](https://images.example.test/logo.png)\n`,
  plain: `# Short note\n\nOne paragraph that fits.\n`,
  long: `# Harvest ledger\n\n${Array.from({ length: 40 }, (_, i) => {
    const rows = Array.from({ length: 14 }, (_, r) => `| Field ${i + 1}.${r + 1} | ${(r + 1) * 17} t | plot ${r + 1} |`).join("\n");
    return `## Section ${i + 1}\n\nThe harvest of block ${i + 1} was weighed at the gate.\n\n| Field | Weight | Note |\n|---|---:|---|\n${rows}\n\n\`\`\`python\ndef total_${i + 1}(rows):\n    return sum(r.weight for r in rows)\n\`\`\`\n`;
  }).join("\n")}`,
  diagram: `# Flow\n\n${filler}\n\n\`\`\`mermaid\nflowchart LR\n${Array.from({ length: 36 }, (_, i) => `  n${i}[Step number ${i}] --> n${i + 1}[Step number ${i + 1}]`).join("\n")}\n\`\`\`\n`,
};

async function openDocument(page: Page, text: string, name = "report.md"): Promise<void> {
  await page.goto("/app");
  await expect(page.locator("main#main .tq-dash-title")).toBeVisible({ timeout: 20_000 });
  await page.evaluate(
    ({ text, name }) => {
      const data = new DataTransfer();
      data.items.add(new File([text], name, { type: "text/markdown" }));
      window.dispatchEvent(new DragEvent("dragover", { dataTransfer: data, bubbles: true, cancelable: true }));
      window.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
    },
    { text, name },
  );
  await expect(page.locator(".tq-canvas h1").first()).toBeVisible();
}

const inspector = (page: Page) => page.getByRole("dialog", { name: "PDF inspector" });
const status = (page: Page) => inspector(page).locator(".pdf-status");
const findings = (page: Page) => inspector(page).locator(".pdf-finding");

async function openInspector(page: Page): Promise<void> {
  await page.keyboard.press("Control+p");
  await expect(inspector(page)).toBeVisible();
  await expect(status(page)).not.toContainText("Laying out", { timeout: 30_000 });
}

/** The page (1-based) whose laid-out content holds the block of source line `line`. */
async function pageOfLine(page: Page, line: number): Promise<number> {
  return page.evaluate((line) => {
    const pages = Array.from(document.querySelectorAll("#pdf-root .pagedjs_page"));
    return pages.findIndex((p) => p.querySelector(`[data-line="${line}"]`)) + 1;
  }, line);
}

test.describe("PDF inspector", () => {
  test.describe.configure({ timeout: 120_000 });

  test("a wide table is found on its page, Show page outlines it, and both quick fixes apply", async ({ page }) => {
    await openDocument(page, FIXTURES.table);
    await openInspector(page);
    await expect(status(page)).toContainText("· Portrait");
    // The paginator carries a table that runs off the side onto further
    // pages; each page that shows it cut says so.
    const first = await pageOfLine(page, 4);
    await expect(findings(page).first()).toContainText(
      new RegExp(`^Page ${first}\\. Table is wider than the page: \\d+ of \\d+ columns are cut off\\.`),
    );
    for (const text of await findings(page).locator("p").allInnerTexts()) expect(text).toMatch(/Table is wider than the page/);
    const fixes = inspector(page).locator(".pdf-fixes button");
    await expect(fixes).toHaveText(["Fit tables to the page", "Switch to landscape"]);
    const flaggedPages = await findings(page).count();
    expect(await inspector(page).locator(".pagedjs_page[data-flagged]").count()).toBe(flaggedPages);

    // Show page on the last finding: its page scrolls to the top of the
    // stage and the table there gets the outline, only there.
    const last = findings(page).last();
    const lastPage = Number(/^Page (\d+)\./.exec(await last.locator("p").innerText())![1]);
    await last.getByRole("button", { name: "Show page" }).click();
    const target = inspector(page).locator("[data-flag-target]");
    await expect(target).toHaveCount(1);
    await expect(target).toHaveAttribute("data-line", "4");
    expect(await target.evaluate((el) => [...document.querySelectorAll("#pdf-root .pagedjs_page")].indexOf(el.closest(".pagedjs_page")!) + 1)).toBe(lastPage);
    await expect
      .poll(() =>
        page.evaluate((n) => {
          const stage = document.querySelector("#pdf-root .pdf-stage")!.getBoundingClientRect();
          const shown = document.querySelectorAll("#pdf-root .pagedjs_page")[n - 1].getBoundingClientRect();
          return Math.abs(shown.top - stage.top) < 4;
        }, lastPage),
      )
      .toBe(true);

    // Landscape first: the table finding stays (fourteen long columns), and
    // now only the table mode is offered.
    await fixes.getByText("Switch to landscape").click();
    await expect(status(page)).toContainText("· Landscape", { timeout: 30_000 });
    await expect(fixes).toHaveText(["Fit tables to the page"]);
    await expect(inspector(page).getByRole("radio", { name: "Landscape" })).toHaveAttribute("aria-checked", "true");

    await fixes.getByText("Fit tables to the page").click();
    await expect(inspector(page).getByRole("radio", { name: "Fit to page" })).toHaveAttribute("aria-checked", "true");
    await expect(inspector(page).locator(".pdf-clean")).toContainText("Nothing is cut off.", { timeout: 30_000 });
    await expect(status(page)).toHaveText("1 page · Landscape");
    // The page setup is kept for the next time.
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("pdf-settings") ?? "{}"));
    expect(stored).toMatchObject({ landscape: true, tables: "fit" });
  });

  test("a missing image is listed on the page that holds it; Go to source opens its block", async ({ page }) => {
    await openDocument(page, FIXTURES.missing);
    await openInspector(page);
    const line = FIXTURES.missing.split("\n").findIndex((l) => l.startsWith("![Site plan]"));
    const onPage = await pageOfLine(page, line);
    expect(onPage).toBeGreaterThan(1);
    await expect(findings(page)).toHaveCount(1);
    await expect(findings(page)).toContainText(`Page ${onPage}. Image file was not found, so the PDF shows a placeholder.`);
    await expect(inspector(page).locator(".pdf-fixes")).toHaveCount(0);
    await findings(page).getByRole("button", { name: "Go to source" }).click();
    await expect(inspector(page)).toHaveCount(0);
    await expect(page.locator(`.tq-canvas .tq-block[data-line="${line}"] .tq-edit, .tq-canvas .tq-edit`).first()).toBeVisible();
  });

  test("an oversized diagram is drawn before the pages count and is listed on its page", async ({ page }) => {
    await openDocument(page, FIXTURES.diagram);
    await openInspector(page);
    const line = FIXTURES.diagram.split("\n").indexOf("```mermaid");
    const onPage = await pageOfLine(page, line);
    expect(onPage).toBeGreaterThan(1);
    await expect(inspector(page).locator(".pagedjs_page .md-mermaid svg")).toHaveCount(1);
    await expect(findings(page)).toHaveCount(1);
    await expect(findings(page)).toContainText(new RegExp(`^Page ${onPage}\\. Diagram is shrunk to \\d+% to fit\\. Its labels may be too small to read\\.`));
  });

  test("a remote image is a placeholder until Load remote images; then it loads and the check is clean", async ({ page }) => {
    const asked: string[] = [];
    await page.route("https://images.example.test/**", (route) => {
      asked.push(route.request().url());
      return route.fulfill({ status: 200, contentType: "image/png", body: PNG_1x1 });
    });
    await openDocument(page, FIXTURES.remote);
    await openInspector(page);
    await expect(findings(page)).toContainText("Page 1. Remote image is not loaded, so the PDF shows a placeholder.");
    expect(asked).toEqual([]);
    await inspector(page).getByRole("button", { name: "Load remote images" }).click();
    await expect(inspector(page).locator(".pdf-clean")).toBeVisible({ timeout: 30_000 });
    expect(asked.length).toBeGreaterThan(0);
    await expect(inspector(page).locator(".pagedjs_page img")).toHaveCount(1);
  });

  test("zoom steps and bounds, fit to width, presets, Escape from the side bar", async ({ page }) => {
    await page.setViewportSize({ width: 1500, height: 900 });
    await openDocument(page, FIXTURES.plain);
    await openInspector(page);
    const percent = inspector(page).getByTitle("Fit to width");
    const fit = await page.evaluate(() => {
      const stage = document.querySelector<HTMLElement>("#pdf-root .pdf-stage")!;
      return Math.min(1.25, Math.max(0.3, (stage.clientWidth - 48) / 793.7067));
    });
    await expect(percent).toHaveText(`${Math.round(fit * 100)}%`);
    const zoomOut = inspector(page).getByRole("button", { name: "Zoom out" });
    const zoomIn = inspector(page).getByRole("button", { name: "Zoom in" });
    for (let i = 0; i < 12; i++) await zoomOut.click();
    await expect(percent).toHaveText("30%");
    for (let i = 0; i < 20; i++) await zoomIn.click();
    await expect(percent).toHaveText("200%");
    await percent.click();
    await expect(percent).toHaveText(`${Math.round(fit * 100)}%`);

    await inspector(page).getByRole("button", { name: /SEO audit/ }).click();
    await expect(status(page)).toHaveText("1 page · Landscape", { timeout: 30_000 });
    await expect(inspector(page).getByRole("radio", { name: "Narrow" })).toHaveAttribute("aria-checked", "true");
    await inspector(page).getByRole("radio", { name: "Letter" }).click();
    await expect(status(page)).not.toContainText("Laying out", { timeout: 30_000 });
    const box = await inspector(page).locator(".pagedjs_page").first().evaluate((p) => (p as HTMLElement).offsetWidth);
    expect(Math.round(box)).toBe(1056);

    await inspector(page).getByRole("switch", { name: "Page numbers" }).focus();
    await page.keyboard.press("Escape");
    await expect(inspector(page)).toHaveCount(0);
    // Nothing of the paged-media library's styles is left in the page.
    expect(await page.locator("style[data-pagedjs-inserted-styles]").count()).toBe(0);
  });

  test("a long document shows its pages while the rest are laid out; zoom, Escape and a new setting act; export waits and prints once", async ({ page }) => {
    await openDocument(page, FIXTURES.long);
    await page.evaluate(() => {
      (window as unknown as { printed: number }).printed = 0;
      window.print = () => void ((window as unknown as { printed: number }).printed += 1);
    });
    const printed = () => page.evaluate(() => (window as unknown as { printed: number }).printed);
    const shownPages = inspector(page).locator(".pagedjs_page[data-page-done]");

    // Escape while the pages are laid out closes the inspector.
    await page.keyboard.press("Control+p");
    await expect(status(page)).toContainText(/Laying out page \d+…/, { timeout: 30_000 });
    await page.keyboard.press("Escape");
    await expect(inspector(page)).toHaveCount(0);

    // Opened again: finished pages show, zoomed, while the header counts on.
    await page.keyboard.press("Control+p");
    await expect(status(page)).toContainText(/Laying out page ([3-9]|\d\d)…/, { timeout: 30_000 });
    // The room kept for pages still to come is the list's own: changing it
    // must not restyle the pages, so they do not inherit it.
    const room = await page.evaluate(() => {
      const list = document.querySelector("#pdf-root .pdf-pages")!;
      const own = (el: Element) => getComputedStyle(el).getPropertyValue("--pdf-room").trim();
      return { list: own(list), page: own(list.querySelector(".pagedjs_page")!) };
    });
    expect(Number(room.list)).toBeGreaterThan(0);
    expect(room.page).toBe("0");
    const percent = inspector(page).getByTitle("Fit to width");
    const before = await percent.textContent();
    const width = await shownPages.first().evaluate((p) => p.getBoundingClientRect().width);
    await inspector(page).getByRole("button", { name: "Zoom out" }).click();
    await expect(percent).not.toHaveText(before!);
    // The first page, scaled whether the layout still runs or has just ended.
    const firstPage = inspector(page).locator(".pagedjs_page").first();
    await expect.poll(() => firstPage.evaluate((p) => p.getBoundingClientRect().width)).toBeLessThan(width);

    // Letter paper while A4 pages are laid out replaces the layout; Export
    // pressed meanwhile waits for the pages and prints them once.
    await inspector(page).getByRole("radio", { name: "Letter" }).click();
    await expect(status(page)).toContainText(/Laying out page \d+…/);
    const exportButton = inspector(page).getByRole("button", { name: "Print or save PDF" });
    await exportButton.click();
    // Pressed, it waits: nothing printed while pages are still being laid out.
    await expect(exportButton).toBeDisabled();
    expect(await printed()).toBe(0);
    await expect(status(page)).toHaveText(/^\d+ pages · Portrait$/, { timeout: 90_000 });
    await expect.poll(printed).toBe(1);
    await expect(exportButton).toBeEnabled();
    expect(await printed()).toBe(1);
    const done = await page.evaluate(() => ({
      widths: Array.from(document.querySelectorAll<HTMLElement>("#pdf-root .pagedjs_page"), (p) => p.offsetWidth),
      last: document.querySelector("#pdf-root .pagedjs_page:last-child")?.textContent ?? "",
      marked: document.querySelectorAll("#pdf-root [data-page-done]").length,
    }));
    expect(Number((await status(page).textContent())!.split(" ")[0])).toBe(done.widths.length);
    expect(new Set(done.widths)).toEqual(new Set([816]));
    expect(done.last).toContain("def total_40");
    expect(done.marked).toBe(0);
  });

  test("on a stage narrower than the paper, a page being filled moves no page already shown and leaves the stage's scroll width alone", async ({ page }) => {
    // The stage is narrower than an unscaled A4 page here, so the fitting
    // zoom is below 1 while the page being filled is measured unscaled.
    await page.setViewportSize({ width: 1000, height: 800 });
    await openDocument(page, FIXTURES.long);
    // Read as each page is added, before the paginator fills it.
    await page.evaluate(() => {
      const seen: { list: number; first: number; scroll: number }[] = [];
      (window as unknown as { seen: typeof seen }).seen = seen;
      new MutationObserver((records) => {
        const added = records.some((r) => Array.from(r.addedNodes).some((n) => n instanceof Element && n.classList.contains("pagedjs_page")));
        const list = document.querySelector("#pdf-root .pagedjs_pages");
        const first = list?.querySelector(".pagedjs_page[data-page-done]");
        const stage = document.querySelector("#pdf-root .pdf-stage")!;
        if (!added || !list || !first) return;
        seen.push({ list: list.getBoundingClientRect().width, first: first.getBoundingClientRect().left, scroll: stage.scrollWidth - stage.clientWidth });
      }).observe(document.body, { childList: true, subtree: true });
    });
    await openInspector(page);
    const seen = await page.evaluate(() => (window as unknown as { seen: { list: number; first: number; scroll: number }[] }).seen);
    const shown = await page.evaluate(() => {
      const list = document.querySelector("#pdf-root .pagedjs_pages")!;
      return { list: list.getBoundingClientRect().width, first: list.querySelector(".pagedjs_page")!.getBoundingClientRect().left };
    });
    expect(seen.length).toBeGreaterThan(3);
    for (const s of seen) {
      expect(s.list).toBeCloseTo(shown.list, 1);
      expect(s.first).toBeCloseTo(shown.first, 1);
      expect(s.scroll).toBe(0);
    }
  });

  test("in a browser, export opens the print dialog and only the pages print", async ({ page }) => {
    await openDocument(page, FIXTURES.plain);
    await page.evaluate(() => {
      (window as unknown as { printed: number }).printed = 0;
      window.print = () => void ((window as unknown as { printed: number }).printed += 1);
    });
    await openInspector(page);
    await expect(inspector(page)).toContainText("In the browser, export opens the print dialog");
    await inspector(page).getByRole("button", { name: "Print or save PDF" }).click();
    await expect.poll(() => page.evaluate(() => (window as unknown as { printed: number }).printed)).toBe(1);
    await expect(page.locator(".tq-toast")).toHaveCount(0);
    // Ctrl+P with the pages shown is the browser's own again.
    const prevented = await page.evaluate(() => {
      const e = new KeyboardEvent("keydown", { key: "p", code: "KeyP", ctrlKey: true, bubbles: true, cancelable: true });
      window.dispatchEvent(e);
      return e.defaultPrevented;
    });
    expect(prevented).toBe(false);
    // Under print rules only the laid-out pages are shown.
    await page.emulateMedia({ media: "print" });
    const visible = await page.evaluate(() => ({
      chrome: Array.from(document.querySelectorAll("[data-pdf-chrome]")).some((e) => (e as HTMLElement).offsetParent !== null),
      shell: (document.querySelector("[data-app-shell], .tq-app") as HTMLElement | null)?.offsetParent != null,
      pages: document.querySelectorAll("#pdf-root .pagedjs_page").length,
    }));
    expect(visible).toEqual({ chrome: false, shell: false, pages: 1 });
  });

  test("on the library screen Ctrl+P stays the browser's", async ({ page }) => {
    await page.goto("/app");
    await expect(page.locator("main#main .tq-dash-title")).toBeVisible({ timeout: 20_000 });
    const prevented = await page.evaluate(() => {
      const e = new KeyboardEvent("keydown", { key: "p", code: "KeyP", ctrlKey: true, bubbles: true, cancelable: true });
      window.dispatchEvent(e);
      return e.defaultPrevented;
    });
    expect(prevented).toBe(false);
    await expect(inspector(page)).toHaveCount(0);
  });

  test("the paged-media library loads once a document is shown and the page idles, not before, and before the inspector opens", async ({ page }) => {
    // The library registers the page count as a property of its own: a
    // registered property has its starting value everywhere, "0".
    const pageCount = () => page.evaluate(() => getComputedStyle(document.body).getPropertyValue("--pagedjs-page-count").trim());
    await page.goto("/app");
    await expect(page.locator("main#main .tq-dash-title")).toBeVisible({ timeout: 20_000 });
    expect(await pageCount()).toBe("");
    await openDocument(page, FIXTURES.plain);
    await expect.poll(pageCount, { timeout: 20_000 }).toBe("0");
    await expect(inspector(page)).toHaveCount(0);
  });
});

test.describe("PDF inspector, desktop path", () => {
  test.describe.configure({ timeout: 120_000 });
  const path = "/home/tester/Quarter.md";

  async function bootDesktop(page: Page): Promise<void> {
    await page.addInitScript(installFakeHost, { pending: path, files: { [path]: FIXTURES.plain } });
    // Hold export_pdf and print_window until the test answers them.
    await page.addInitScript(() => {
      const w = window as unknown as Record<string, unknown>;
      const answers: Record<string, { resolve: (v: unknown) => void; reject: (e: unknown) => void }> = {};
      w.__held = answers;
      const wrap = () => {
        const host = w.__tolvaneHost as { invoke: (c: string, a?: Record<string, unknown>) => Promise<unknown> };
        const invoke = host.invoke.bind(host);
        host.invoke = (cmd, args) => {
          if (cmd === "shell:dialog.save") void invoke(cmd, args);
          if (cmd === "shell:dialog.save") return Promise.resolve(w.__saveAnswer ?? null);
          if (cmd === "export_pdf" || cmd === "print_window") {
            void invoke(cmd, args);
            return new Promise((resolve, reject) => (answers[cmd] = { resolve, reject }));
          }
          return invoke(cmd, args);
        };
      };
      wrap();
    });
    await page.goto("/app");
    await expect(page.locator(".tq-canvas h1")).toHaveText("Short note", { timeout: 20_000 });
  }

  const sendMenu = (page: Page, id: string) =>
    page.evaluate((id) => window.__fakeHost.deliver("menu", id), id);
  const calls = (page: Page, name: string) =>
    page.evaluate((name) => window.__fakeHost.calls.filter((c) => c[0] === name), name);
  const answer = (page: Page, cmd: string, how: "resolve" | "reject", value: unknown) =>
    page.evaluate(
      ({ cmd, how, value }) => (window as unknown as { __held: Record<string, Record<string, (v: unknown) => void>> }).__held[cmd][how](value),
      { cmd, how, value },
    );

  test("Export PDF writes to the chosen path; success only after the host answers; failures show the host's text", async ({ page }) => {
    await bootDesktop(page);
    await sendMenu(page, "export-pdf");
    await expect(inspector(page)).toBeVisible();
    await expect(status(page)).toHaveText("1 page · Portrait", { timeout: 30_000 });
    const exportButton = inspector(page).getByRole("button", { name: "Export PDF" });

    // A cancelled save dialog: no call, no toast, the button comes back.
    await page.evaluate(() => ((window as unknown as Record<string, unknown>).__saveAnswer = null));
    await exportButton.click();
    await expect(exportButton).toBeEnabled();
    expect(await calls(page, "export_pdf")).toEqual([]);
    await expect(page.locator(".tq-toast")).toHaveCount(0);

    await page.evaluate(() => ((window as unknown as Record<string, unknown>).__saveAnswer = "/home/tester/Quarter.pdf"));
    await exportButton.click();
    await expect.poll(() => calls(page, "export_pdf")).toEqual([
      ["export_pdf", { path: "/home/tester/Quarter.pdf", widthPt: 595.28, heightPt: 841.89 }],
    ]);
    const save = (await calls(page, "shell:dialog.save")).at(-1)![1] as { defaultPath: string };
    expect(save.defaultPath).toBe("Quarter.pdf");
    await expect(exportButton).toBeDisabled();
    await page.waitForTimeout(300);
    await expect(page.getByText("PDF exported")).toHaveCount(0);
    await answer(page, "export_pdf", "resolve", null);
    await expect(page.getByText("PDF exported")).toBeVisible();
    await expect(exportButton).toBeEnabled();

    await exportButton.click();
    await expect.poll(() => calls(page, "export_pdf").then((c) => c.length)).toBe(2);
    await answer(page, "export_pdf", "reject", "PDF export failed");
    await expect(page.getByText("PDF export failed")).toBeVisible();
    await expect(inspector(page)).toBeVisible();
  });

  test("Print… opens the inspector and prints the laid-out pages through the host", async ({ page }) => {
    await bootDesktop(page);
    await sendMenu(page, "print");
    await expect(inspector(page)).toBeVisible();
    await expect.poll(() => calls(page, "print_window")).toEqual([["print_window", { widthPt: 595.28, heightPt: 841.89 }]]);
    await expect(status(page)).toHaveText("1 page · Portrait");
    await answer(page, "print_window", "resolve", false);
    await expect(inspector(page).getByRole("button", { name: "Export PDF" })).toBeEnabled();
    await expect(page.locator(".tq-toast")).toHaveCount(0);
    // The inspector's own command reaches the same screen.
    await page.keyboard.press("Escape");
    await expect(inspector(page)).toHaveCount(0);
    await sendMenu(page, "inspector");
    await expect(inspector(page)).toBeVisible();
  });
});
