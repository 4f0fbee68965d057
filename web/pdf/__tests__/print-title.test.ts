import { describe, expect, it } from "vitest";
import { printTitle, withPageTitle } from "../print-title";

describe("printTitle", () => {
  it.each([
    ["Harvest ledger", "ledger.md", "Harvest ledger"],
    ["  Two\nlines ", "notes.md", "Two lines"],
    ["", "ledger.md", "ledger"],
    ["   ", "field.notes.markdown", "field.notes"],
    ["", "README", "README"],
  ])("title %j of %j prints as %j", (title, file, want) => {
    expect(printTitle(title, file)).toBe(want);
  });
});

describe("withPageTitle", () => {
  it("shows the title while the job runs and puts the page's own back, also after a failure", async () => {
    const page = { title: "Tolvane" };
    const seen = await withPageTitle("Harvest ledger", async () => page.title, page);
    expect([seen, page.title]).toEqual(["Harvest ledger", "Tolvane"]);
    await expect(withPageTitle("X", async () => Promise.reject(new Error("no printer")), page)).rejects.toThrow("no printer");
    expect(page.title).toBe("Tolvane");
  });
});
