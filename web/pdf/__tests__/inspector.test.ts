import { describe, expect, it } from "vitest";
import { withExtension } from "../export-name";
import { layingOutText, pageCountText, quickFixes } from "../inspector/findings";
import { raiseLayoutGeneration, requestLayout } from "../inspector/layout-queue";
import { FIRST_ROOM_PAGES, fitZoomFor, roomFor, zoomIn, zoomLabel, zoomOut } from "../inspector/zoom";
import type { PageFlag, PageLayout } from "../page-checks";
import { PDF_DEFAULTS, type PdfSettings } from "../settings";

describe("zoom", () => {
  it.each([
    [900, 793.7067, "107%"],
    [2000, 793.7067, "125%"],
    [100, 793.7067, "30%"],
  ])("fits a %d px stage to a %d px page at %s", (stage, page, label) => {
    expect(zoomLabel(fitZoomFor(stage, page))).toBe(label);
  });

  it("steps by a tenth within 0.3 and 2", () => {
    expect(zoomIn(1.25)).toBeCloseTo(1.35);
    expect(zoomIn(1.95)).toBe(2);
    expect(zoomOut(0.35)).toBe(0.3);
    let z = 1;
    for (let i = 0; i < 30; i++) z = zoomIn(z);
    expect(z).toBe(2);
  });
});

describe("room kept for pages still to come", () => {
  it.each([50, 200, 2000])("stays ahead of %d pages and grows a handful of times", (pages) => {
    let room = FIRST_ROOM_PAGES;
    let changes = 0;
    for (let done = 1; done <= pages; done++) {
      const next = roomFor(done, room);
      if (next !== room) changes += 1;
      room = next;
      // The page being filled and the next one fit in the room.
      expect(room).toBeGreaterThanOrEqual(done + 3);
    }
    expect(changes).toBeLessThanOrEqual(Math.ceil(Math.log2(pages)));
    expect(room).toBeLessThanOrEqual(2 * (pages + 3));
  });
});

describe("header and quick fixes", () => {
  const layout = (pages: number): PageLayout => ({ pages, flags: [] });
  it.each([
    [layout(1), 595.28, 841.89, "1 page · Portrait"],
    [null, 595.28, 841.89, "0 pages · Portrait"],
    [layout(12), 841.89, 595.28, "12 pages · Landscape"],
  ])("counts %j", (l, w, h, text) => {
    expect(pageCountText(l, w, h)).toBe(text);
  });
  it.each([
    [0, "Laying out pages…"],
    [1, "Laying out page 2…"],
    [49, "Laying out page 50…"],
  ])("while laying out, %i pages done: %s", (done, text) => {
    expect(layingOutText(done)).toBe(text);
  });

  const flag = (kind: PageFlag["kind"], message = "x"): PageFlag => ({ page: 1, line: null, kind, message });
  const s = (patch: Partial<PdfSettings>): PdfSettings => ({ ...PDF_DEFAULTS, ...patch });
  it.each<[string, PageFlag[], Partial<PdfSettings>, string[]]>([
    ["a table in portrait", [flag("table")], {}, ["Fit tables to the page", "Switch to landscape"]],
    ["a table in landscape", [flag("table")], { landscape: true }, ["Fit tables to the page"]],
    ["a table already fitted, portrait", [flag("table")], { tables: "fit" }, ["Switch to landscape"]],
    ["a remote image", [flag("image", "Remote image is not loaded, so the PDF shows a placeholder.")], {}, ["Load remote images"]],
    ["a missing image or a diagram", [flag("image", "Image file was not found"), flag("diagram")], {}, []],
  ])("%s", (_name, flags, settings, labels) => {
    expect(quickFixes(flags, s(settings)).map((f) => f.label)).toEqual(labels);
  });
});

describe("layout queue", () => {
  it("runs one job at a time; a burst stops the running job and skips the queued middle one; a closed inspector stops the rest", async () => {
    const log: string[] = [];
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    // A job stops at its next page once told to, as the paginator's hook does.
    const job = (name: string, wait?: Promise<void>) => async (signal: AbortSignal) => {
      log.push(`start ${name}`);
      await wait;
      signal.throwIfAborted();
      log.push(`end ${name}`);
      return { pages: name.length, flags: [] };
    };
    const first = requestLayout(job("a", gate));
    await new Promise((r) => setTimeout(r, 0)); // the first job is running
    const middle = requestLayout(job("bb"));
    const last = requestLayout(job("ccc"));
    release();
    expect(await first).toBeNull();
    expect(await middle).toBeNull();
    expect(await last).toEqual({ pages: 3, flags: [] });
    expect(log).toEqual(["start a", "start ccc", "end ccc"]);

    let releaseRunning!: () => void;
    const running = requestLayout(job("e", new Promise<void>((r) => (releaseRunning = r))));
    await new Promise((r) => setTimeout(r, 0));
    raiseLayoutGeneration();
    releaseRunning();
    expect(await running).toBeNull();

    const failing = requestLayout(async () => {
      throw new Error("no pages");
    });
    await expect(failing).rejects.toThrow("no pages");
    const queued = requestLayout(job("d"));
    raiseLayoutGeneration();
    expect(await queued).toBeNull();
  });
});

describe("export file name", () => {
  it.each([
    ["report.md", "pdf", "report.pdf"],
    ["Notes.MARKDOWN", "docx", "Notes.docx"],
    ["archive.tar.md", "html", "archive.tar.html"],
    ["README", "pdf", "README.pdf"],
  ])("%s as %s is %s", (name, ext, expected) => {
    expect(withExtension(name, ext)).toBe(expected);
  });
});
