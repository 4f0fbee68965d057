import { test, expect, type Page } from "@playwright/test";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

// The menu's copies and file exports in the browser build, read back: the
// HTML page downloaded and opened with the network cut off, the Word file's
// package, and the clipboard's flavours.

/** The file read back to Markdown by pandoc, an independent reader. */
const pandoc = (file: string, from: string) => execFileSync("pandoc", ["-f", from, "-t", "gfm", file], { encoding: "utf8" });

/**
 * The file opened by LibreOffice headless, printed to PDF and read back by
 * pdftotext. A private profile keeps parallel runs from sharing one. A page
 * opens as a Writer document (its web view prints without the headings).
 */
function libreOfficeText(file: string): string {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tolvane-lo-"));
  try {
    const input = path.join(dir, "in" + path.extname(file));
    fs.copyFileSync(file, input);
    const asWriter = input.endsWith(".html") ? ["--infilter=HTML (StarWriter)"] : [];
    execFileSync(
      "soffice",
      [`-env:UserInstallation=file://${dir}/profile`, "--headless", ...asWriter, "--convert-to", "pdf", "--outdir", dir, input],
      { stdio: "pipe", timeout: 90_000 },
    );
    return execFileSync("pdftotext", ["-raw", path.join(dir, "in.pdf"), "-"], { encoding: "utf8" });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

const SOURCE = [
  "# Quarterly Plan",
  "",
  "Revenue & costs <rose>.",
  "",
  "| Item | Cost |",
  "|---|---:|",
  "| Seeds | 12 |",
  "",
  "- [x] ordered",
  "- [ ] delivered",
  "",
  "$$",
  "E = mc^2",
  "$$",
  "",
  "![Logo](https://images.example.test/logo.png)",
  "",
  "![Icon](/icon.png) ![Not a picture](/robots.txt)",
  "",
  "```js",
  "const x = 1;",
  "```",
  "",
  "```mermaid",
  "graph TD",
  "  A[Sow] --> B[Reap]",
  "```",
  "",
].join("\n");

async function openDocument(page: Page): Promise<void> {
  await page.goto("/app");
  await expect(page.locator("main#main .tq-dash-title")).toBeVisible({ timeout: 20_000 });
  await page.evaluate((text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], "Quarterly Plan.md", { type: "text/markdown" }));
    window.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
  }, SOURCE);
  await expect(page.locator(".tq-canvas h1").first()).toHaveText("Quarterly Plan");
}

/** Chooses an item of the right-click Document menu, as a person does. */
async function documentMenu(page: Page, item: string): Promise<void> {
  await page.locator(".tq-canvas .tq-block", { hasText: "Revenue" }).click({ button: "right" });
  await page.getByRole("menu", { name: "Document" }).getByRole("menuitem", { name: item }).click();
}

test.describe("exports and copies", () => {
  test.describe.configure({ timeout: 120_000 });

  test("Export HTML downloads one page that runs nothing and asks only for the remote pictures it names", async ({ page, browser }) => {
    const asked: string[] = [];
    await page.route("https://images.example.test/**", (route) => {
      asked.push(route.request().url());
      return route.abort();
    });
    await openDocument(page);
    const download = page.waitForEvent("download");
    // The menu's Export HTML… reaches the export through the command map.
    await documentMenu(page, "Export HTML…");
    const file = await (await download).path();
    expect((await download).suggestedFilename()).toBe("quarterly-plan.html");
    const html = fs.readFileSync(file!, "utf8");
    expect(html).toContain("<title>quarterly-plan</title>");
    expect(html).not.toMatch(/<script/i);
    // The remote picture the document did not load is named by its address, for the reader's browser.
    expect(html).toContain('<img src="https://images.example.test/logo.png" alt="Logo">');
    expect(html).toContain("<math");
    // A local picture is inlined by its bytes; a text file named as a picture never is.
    expect(html).toMatch(/<img src="data:image\/png;base64,[A-Za-z0-9+/=]+"/);
    expect(html).toMatch(/<img src="\/robots.txt"/);
    expect(html).not.toMatch(/data:(?!image\/png)[a-z]+\/[a-z]+;base64/);
    await expect(page.getByText("HTML exported")).toBeVisible();
    const read = pandoc(file!, "html");
    expect(read).toMatch(/^# Quarterly Plan/m);
    expect(read).toMatch(/\| Seeds +\| +12 \|/);
    expect(read).toContain("const x = 1;");
    const printed = libreOfficeText(file!);
    expect(printed).toContain("Quarterly Plan");
    expect(printed).toMatch(/Seeds\s+12/);
    expect(printed).toContain("const x = 1;");

    // Opened on its own with every request refused: only that picture is asked for.
    const context = await browser.newContext();
    const viewer = await context.newPage();
    const requests: string[] = [];
    await viewer.route("**/*", (route) => {
      requests.push(route.request().url());
      return route.abort();
    });
    await viewer.setContent(html);
    await expect(viewer.locator("article.md-doc h1")).toHaveText("Quarterly Plan");
    await expect(viewer.locator("article.md-doc math")).toHaveCount(1);
    await expect(viewer.locator("article.md-doc svg").filter({ hasText: "Reap" })).toBeVisible();
    await expect.poll(() => requests).toEqual(["https://images.example.test/logo.png"]);
    expect(asked).toEqual([]);
    await context.close();
  });

  test("Export Word… downloads a package; Copy as Markdown and Copy as rich text fill the clipboard", async ({ page, context }) => {
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await openDocument(page);
    const download = page.waitForEvent("download");
    await documentMenu(page, "Export Word…");
    expect((await download).suggestedFilename()).toBe("quarterly-plan.docx");
    // The toast lasts a few seconds: look for it before reading the package.
    await expect(page.getByText("Word document exported")).toBeVisible();
    const bytes = fs.readFileSync((await (await download).path())!);
    expect(bytes.subarray(0, 2).toString()).toBe("PK");
    // Every XML part of the downloaded package is well-formed to xmllint.
    const docx = (await (await download).path())!;
    const parts = execFileSync("unzip", ["-Z1", docx], { encoding: "utf8" }).split("\n").filter((p) => /\.(xml|rels)$/.test(p));
    expect(parts).toEqual(expect.arrayContaining(["[Content_Types].xml", "word/document.xml"]));
    for (const part of parts) {
      execFileSync("xmllint", ["--noout", "-"], { input: execFileSync("unzip", ["-p", docx, part.replace(/[[\]*?]/g, "\\$&")]), stdio: ["pipe", "pipe", "pipe"] });
    }
    const read = pandoc((await (await download).path())!, "docx");
    expect(read).toMatch(/^# Quarterly Plan/m);
    expect(read).toMatch(/Seeds[^\n]*12/);
    expect(read).toContain("const x = 1;");
    expect(read).toMatch(/\*E\*\s*=\s*\*m\*\*c\*<sup>2<\/sup>/); // the equation as Word math
    // The picture is inside; the text file named as a picture and the unloaded remote image are their alt texts.
    expect(read).toMatch(/media\/image1\.png[^]*alt="Icon"/);
    expect(read).toContain("*Not a picture*");
    expect(read).toContain("*Logo*");
    const printed = libreOfficeText((await (await download).path())!);
    expect(printed).toContain("Quarterly Plan");
    expect(printed).toMatch(/Seeds\s+12/);
    expect(printed).toContain("const x = 1;");

    await documentMenu(page, "Copy as Markdown");
    await expect(page.getByText("Copied as Markdown")).toBeVisible();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(SOURCE);

    await documentMenu(page, "Copy as rich text");
    await expect(page.getByText("Copied. Paste it into Teams, Word, an email or a doc.")).toBeVisible();
    const flavours = await page.evaluate(async () => {
      const [item] = await navigator.clipboard.read();
      return {
        types: item.types,
        html: await (await item.getType("text/html")).text(),
        text: await (await item.getType("text/plain")).text(),
      };
    });
    expect(flavours.types).toEqual(expect.arrayContaining(["text/html", "text/plain"]));
    expect(flavours.html).toMatch(/☑\s+ordered[^]*☐\s+delivered/);
    expect(flavours.html).toContain("E = mc^2");
    expect(flavours.html).toContain('text-align:right');
    expect(flavours.html).not.toContain("class=");
    expect(flavours.text).toContain("Quarterly Plan");
    const copied = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "tolvane-copy-")), "copy.html");
    fs.writeFileSync(copied, flavours.html);
    const pasted = libreOfficeText(copied);
    expect(pasted).toContain("Quarterly Plan");
    // Writer sizes these bordered cells to their narrowest, so cell words may wrap.
    expect(pasted.replace(/\s+/g, "")).toContain("Seeds12");
    expect(pasted).toContain("const x = 1;");
    fs.rmSync(path.dirname(copied), { recursive: true, force: true });
  });

  test("a rich copy still gathering its pictures never replaces what the user copied meanwhile", async ({ page, context }) => {
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    let release!: () => void;
    const held = new Promise<void>((r) => (release = r));
    await page.route("**/slow-picture.png", async (route) => {
      await held;
      await route.fulfill({ status: 200, contentType: "image/png", body: fs.readFileSync("out/icon.png") });
    });
    await page.goto("/app");
    await expect(page.locator("main#main .tq-dash-title")).toBeVisible({ timeout: 20_000 });
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.items.add(new File(["# Slow\n\nWords to copy by hand.\n\n![Slow](/slow-picture.png)\n"], "slow.md", { type: "text/markdown" }));
      window.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
    });
    await expect(page.locator(".tq-canvas h1").first()).toHaveText("Slow");
    await page.locator(".tq-canvas .tq-block", { hasText: "Words to copy" }).click({ button: "right" });
    await page.getByRole("menu", { name: "Document" }).getByRole("menuitem", { name: "Copy as rich text" }).click();
    // Meanwhile the user copies a sentence of the page.
    await page.evaluate(() => {
      const p = Array.from(document.querySelectorAll(".tq-canvas p")).find((el) => el.textContent?.includes("Words to copy"))!;
      const range = document.createRange();
      range.selectNodeContents(p);
      getSelection()!.removeAllRanges();
      getSelection()!.addRange(range);
    });
    await page.keyboard.press("Control+c");
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe("Words to copy by hand.");
    release();
    await expect(page.getByText("Something else was copied meanwhile.")).toBeVisible();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe("Words to copy by hand.");
  });
});
