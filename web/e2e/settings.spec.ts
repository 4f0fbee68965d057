// The Settings page: each row changes what it says in a rendered document
// and survives a reload; two windows of one origin do not undo each other;
// clearing the library says so only when it worked.
import { test, expect, type Page } from "@playwright/test";
import { storedNames } from "./support/library-db";

test.describe.configure({ timeout: 90_000 });

const radio = (page: Page, group: string, name: string) =>
  page.getByRole("radiogroup", { name: group, exact: true }).getByRole("radio", { name, exact: true });
const toggle = (page: Page, name: string) => page.getByRole("switch", { name, exact: true });

async function openSettings(page: Page) {
  await page.goto("about:blank"); // a fragment change alone would not load the page
  await page.goto("/app#settings");
  await expect(page.getByRole("heading", { name: "Settings" })).toBeVisible({ timeout: 20_000 });
}

/** A small document with a remote image, opened from the overview by a paste. */
async function openDocument(page: Page) {
  await page.goto("about:blank");
  await page.goto("/app");
  await expect(page.locator("main#main")).toBeVisible({ timeout: 20_000 });
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData("text/plain", "# Title\n\nA paragraph.\n\n![remote](https://example.com/a.png)\n");
    document.body.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  });
  await expect(page.locator(".tq-canvas h1")).toBeVisible();
}

test("every row changes what it says, in a document too, and survives a reload", async ({ page }) => {
  await page.setViewportSize({ width: 1400, height: 900 });
  await openSettings(page);
  // The link previews row says what it does: cards read a page only while the
  // document loads remote content (nothing is sent out before).
  const previewsRow = page.locator(".tq-dash-setting", { hasText: "Link previews" });
  await expect(previewsRow).toContainText("only while the document loads remote content");
  await expect(previewsRow).not.toContainText("sent out");
  // Change every row away from its default.
  await radio(page, "Theme", "Dark").click();
  await page.getByLabel("Document theme", { exact: true }).selectOption("newsprint");
  await page.getByLabel("Document theme in dark mode").selectOption("night");
  await radio(page, "Typeface", "Serif").click();
  await radio(page, "Text size", "L").click();
  await radio(page, "Line width", "Narrow").click();
  await radio(page, "Chapters", "Always").click();
  await radio(page, "Menu", "Always").click();
  for (const name of ["Toolbar", "Focus mode", "Typewriter mode", "Load remote images"]) await toggle(page, name).click();
  for (const name of ["Edge hints", "Link previews"]) await toggle(page, name).click();
  await radio(page, "Preset", "SEO audit").click();
  await radio(page, "Paper", "Letter").click();
  await toggle(page, "Page numbers").click();
  await expect(page.locator("html")).toHaveAttribute("data-theme", "dark");

  await page.reload();
  await expect(page.getByRole("heading", { name: "Settings" })).toBeVisible();
  for (const [group, name] of [
    ["Theme", "Dark"], ["Typeface", "Serif"], ["Text size", "L"], ["Line width", "Narrow"], ["Chapters", "Always"],
    ["Menu", "Always"], ["Preset", "SEO audit"], ["Paper", "Letter"],
  ]) await expect(radio(page, group, name), `${group}: ${name}`).toHaveAttribute("aria-checked", "true");
  await expect(page.getByLabel("Document theme", { exact: true })).toHaveValue("newsprint");
  await expect(page.getByLabel("Document theme in dark mode")).toHaveValue("night");
  for (const [name, on] of [
    ["Toolbar", "true"], ["Focus mode", "true"], ["Typewriter mode", "true"], ["Load remote images", "true"],
    ["Edge hints", "false"], ["Link previews", "false"], ["Page numbers", "false"],
  ]) await expect(toggle(page, name), name).toHaveAttribute("aria-checked", on);
  await expect(page.locator(".tq-dash-setting", { hasText: "Preset" })).toContainText("Landscape, dense tables fitted to the page");

  // In a document.
  await openDocument(page);
  const app = page.locator(".tq-app");
  await expect(app).toHaveAttribute("data-face", "serif");
  await expect(app).toHaveAttribute("data-size", "l");
  await expect(app).toHaveAttribute("data-measure", "narrow");
  await expect(app).toHaveAttribute("data-focus", "");
  await expect(app).toHaveAttribute("data-typewriter", "");
  await expect(app).toHaveClass(/md-theme-night/); // the dark-mode theme while dark
  await expect(page.locator(".tq-body")).not.toHaveAttribute("data-hints");
  await expect(page.locator(".tq-toolbar")).toBeVisible();
  for (const edge of ["left", "right"]) await expect(page.locator(`.tq-edge[data-edge="${edge}"]`)).toHaveAttribute("data-fixed", "");
  // Remote images on by default: the new document starts with them loaded.
  await expect(page.getByRole("complementary", { name: "Document menu" }).getByRole("button", { name: "Block remote images" })).toBeVisible();
  // The PDF defaults reach the inspector.
  await page.keyboard.press("Control+p");
  await expect(page.getByRole("dialog", { name: "PDF inspector" }).locator(".pdf-status")).toContainText("Landscape");
});

test("two windows of one origin keep each other's changes", async ({ context }) => {
  const a = await context.newPage();
  const b = await context.newPage();
  await openSettings(a);
  await openSettings(b);
  await radio(a, "Typeface", "Serif").click();
  await radio(b, "Text size", "XL").click(); // b never reloaded since a's change
  await toggle(a, "Edge hints").click();
  await radio(b, "Paper", "Letter").click();
  await radio(a, "Preset", "Research brief").click(); // a's PDF copy predates b's paper
  // Each page follows the other's change without a reload.
  await expect(radio(b, "Typeface", "Serif")).toHaveAttribute("aria-checked", "true");
  await expect(radio(a, "Text size", "XL")).toHaveAttribute("aria-checked", "true");
  const stored = await a.evaluate(() => ({
    reading: JSON.parse(localStorage.getItem("reading")!),
    pdf: JSON.parse(localStorage.getItem("pdf-settings")!),
  }));
  expect(stored.reading).toMatchObject({ typeface: "serif", size: "xl", hints: false });
  expect(stored.pdf).toMatchObject({ preset: "brief", paper: "letter" });
});

test("clearing the library asks first and reports success only after it", async ({ page }) => {
  await openDocument(page);
  await expect.poll(() => storedNames(page), { timeout: 15_000 }).toHaveLength(1); // the draft reaches the library
  await openSettings(page);
  const row = page.locator(".tq-dash-setting", { hasText: "Clear the library" });
  await expect(row).toContainText("1 document listed, 1 draft stored only here.");
  await row.getByRole("button", { name: "Clear…" }).click();
  const dialog = page.getByRole("dialog", { name: "Clear the library?" });
  await expect(dialog).toContainText("1 draft exists only in this library");

  // A failing database: the dialog stays, the failure is said, nothing claims success.
  await page.evaluate(() => {
    const original = indexedDB.open.bind(indexedDB);
    (window as unknown as { __restoreDb: () => void }).__restoreDb = () => {
      indexedDB.open = original;
    };
    indexedDB.open = () => {
      throw new DOMException("denied", "UnknownError");
    };
  });
  await dialog.getByRole("button", { name: "Clear the library" }).click();
  await expect(page.locator(".tq-toast")).toContainText("The library could not be cleared.");
  await expect(page.locator(".tq-toast", { hasText: "Library cleared" })).toHaveCount(0);
  await expect(dialog).toBeVisible();

  await page.evaluate(() => (window as unknown as { __restoreDb: () => void }).__restoreDb());
  await dialog.getByRole("button", { name: "Clear the library" }).click();
  await expect(page.locator(".tq-toast", { hasText: "Library cleared" })).toBeVisible();
  await expect(dialog).toBeHidden();
  await expect(row).toContainText("0 documents listed");
  await expect(row.getByRole("button", { name: "Clear…" })).toBeDisabled();
});
