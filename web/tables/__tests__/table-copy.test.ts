// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { formatTable, type TableModel } from "@/check/table-model";
import { readTabSeparated } from "../clipboard-formats";
import { copySelection, copyTable, copyWholeTable, pasteCells, TABLE_COPIED, TSV_FLAVOUR } from "../table-copy";
import { toastSnapshot } from "@/core/toast";

/** A stand-in for a copy event's clipboard data. */
class FakeData {
  store = new Map<string, string>();
  setData(type: string, value: string) {
    this.store.set(type, value);
  }
  getData(type: string) {
    return this.store.get(type) ?? "";
  }
}

function clipEvent(type: string, data: FakeData | null): ClipboardEvent {
  const ev = new Event(type, { bubbles: true, cancelable: true }) as ClipboardEvent;
  Object.defineProperty(ev, "clipboardData", { value: data });
  return ev;
}

const model: TableModel = {
  align: [null, "right"],
  rows: [
    ["Name", "Qty"],
    ["**bold**", 'say "hi"'],
    ["a \\| b", "`x`"],
  ],
};

describe("copyTable", () => {
  const data = new FakeData();
  copyTable(data as unknown as DataTransfer, model);
  const html = data.getData("text/html");

  it("writes the rendered table with office styles as HTML", () => {
    expect(html).toMatch(/^<table style="border-collapse:collapse" border="1" cellspacing="0" cellpadding="6">/);
    expect(html).toContain("<strong>bold</strong>");
    expect(html).toContain("text-align:right");
    expect(html).toContain("text-align:left");
    expect(html).not.toContain("md-table");
    expect(html).not.toContain("class=");
  });

  it("writes the aligned Markdown as plain text", () => {
    expect(data.getData("text/plain")).toBe(formatTable(model));
  });

  it("writes rendered texts as tab-separated values, quoting quotes", () => {
    const tsv = data.getData(TSV_FLAVOUR);
    expect(tsv.split("\n")[1]).toBe('bold\t"say ""hi"""');
    expect(readTabSeparated(tsv)).toEqual([
      ["Name", "Qty"],
      ["bold", 'say "hi"'],
      ["a | b", "x"],
    ]);
  });
});

describe("copySelection", () => {
  it("copies the selection headed by its first row; a cut then empties it", () => {
    const data = new FakeData();
    const ev = clipEvent("cut", data);
    const onCut = vi.fn();
    expect(copySelection(ev, model, { top: 1, left: 0, bottom: 2, right: 0 }, onCut)).toBe(true);
    expect(ev.defaultPrevented).toBe(true);
    expect(onCut).toHaveBeenCalledOnce();
    expect(data.getData("text/plain")).toBe("| **bold** |\n| -------- |\n| a \\| b   |");
  });

  it("leaves the event to the cell editor without a selection", () => {
    const ev = clipEvent("copy", new FakeData());
    expect(copySelection(ev, model, null)).toBe(false);
    expect(ev.defaultPrevented).toBe(false);
  });
});

describe("pasteCells", () => {
  const base: TableModel = { align: [null, null], rows: [["h1", "h2"], ["a", "b"]] };
  it("pastes a tab-separated block and prevents the default", () => {
    const data = new FakeData();
    data.setData("text/plain", "1\t2\r\n3\t4\r\n");
    const ev = clipEvent("paste", data);
    const out = pasteCells(ev, base, { row: 1, col: 0 });
    expect(ev.defaultPrevented).toBe(true);
    expect(out?.model.rows).toEqual([["h1", "h2"], ["1", "2"], ["3", "4"]]);
  });

  it("lets one word through to the cell", () => {
    const data = new FakeData();
    data.setData("text/plain", "word");
    const ev = clipEvent("paste", data);
    expect(pasteCells(ev, base, { row: 1, col: 0 })).toBeNull();
    expect(ev.defaultPrevented).toBe(false);
  });
});

describe("copyWholeTable", () => {
  afterEach(() => vi.restoreAllMocks());

  it("uses the copy event when the browser runs one, stopping other listeners", async () => {
    const data = new FakeData();
    const other = vi.fn();
    document.addEventListener("copy", other);
    (document as { execCommand: unknown }).execCommand = () => {
      document.dispatchEvent(clipEvent("copy", data));
      return true;
    };
    await copyWholeTable(model);
    document.removeEventListener("copy", other);
    expect(other).not.toHaveBeenCalled();
    expect(data.getData(TSV_FLAVOUR)).toContain("bold");
    expect(toastSnapshot().at(-1)).toMatchObject({ message: TABLE_COPIED, tone: "ok" });
  });

  it("falls back to the asynchronous clipboard and reports its failure", async () => {
    (document as { execCommand: unknown }).execCommand = () => false;
    const write = vi.fn().mockRejectedValue(new Error("Write permission denied."));
    Object.defineProperty(navigator, "clipboard", { value: { write }, configurable: true });
    (globalThis as { ClipboardItem?: unknown }).ClipboardItem = class {
      constructor(public items: Record<string, Blob>) {}
    };
    await copyWholeTable(model);
    expect(write).toHaveBeenCalledOnce();
    expect(toastSnapshot().at(-1)).toMatchObject({ message: "Write permission denied.", tone: "error" });

    write.mockResolvedValue(undefined);
    await copyWholeTable(model);
    expect(toastSnapshot().at(-1)).toMatchObject({ message: TABLE_COPIED, tone: "ok" });
  });

  it("a delayed write never replaces what the user copied meanwhile", async () => {
    (document as { execCommand: unknown }).execCommand = () => false;
    const written: string[] = [];
    // The clipboard takes the data a while after the call; the user copies in between.
    const write = vi.fn(async ([item]: { items: Record<string, Promise<Blob>> }[]) => {
      document.dispatchEvent(clipEvent("copy", new FakeData()));
      for (const part of Object.values(item.items)) written.push(String(await part));
    });
    Object.defineProperty(navigator, "clipboard", { value: { write }, configurable: true });
    (globalThis as { ClipboardItem?: unknown }).ClipboardItem = class {
      constructor(public items: Record<string, Promise<Blob>>) {}
    };
    const lastToast = toastSnapshot().at(-1)?.id;
    await copyWholeTable(model);
    expect(write).toHaveBeenCalledOnce();
    expect(written).toEqual([]);
    expect(toastSnapshot().at(-1)?.id).toBe(lastToast);
  });
});
