import { describe, expect, it } from "vitest";
import { repairDocument } from "@/check/repair";
import { parseDocument } from "@/render/blocks";
import { SAMPLE_REPORT_NAME, sampleReport } from "../sample-report";

describe("the sample report", () => {
  it("is a Markdown file of about the documented size", () => {
    expect(SAMPLE_REPORT_NAME).toBe("northwind-q3-plan.md");
    expect(sampleReport.length).toBeGreaterThan(5800);
    expect(sampleReport.length).toBeLessThan(7000);
  });

  it("the repair mends exactly the four planted faults and changes no word", () => {
    const expected = sampleReport
      .replace("the quarter. 【4†source】", "the quarter.")
      .replace("?utm_source=chatgpt.com)", ")")
      .replace("```markdown\n", "````markdown\n")
      .replace("Retry with backoff on any 5xx answer.\n```\n", "Retry with backoff on any 5xx answer.\n````\n")
      .replace("the support rota[^2].", "the support rota.");
    expect(expected).not.toBe(sampleReport);
    expect(repairDocument(sampleReport)).toBe(expected);
  });

  it("shows every kind of block, in the documented order", () => {
    const blocks = parseDocument(sampleReport).blocks;
    const kinds = blocks.map((b) => b.kind);
    const order = ["heading", "rule", "table", "quote", "math", "diagram", "diagram", "list", "list", "code", "code", "html", "definitions", "footnotes"];
    let at = 0;
    for (const kind of kinds) if (kind === order[at]) at += 1;
    expect(order.slice(at)).toEqual([]);
    const headings = new Set(blocks.filter((b) => b.kind === "heading").map((b) => b.level));
    expect([...headings].sort()).toEqual([1, 2, 3, 4, 5, 6]);
    for (const marker of ["[!NOTE]", "[!TIP]", "[!IMPORTANT]", "[!WARNING]", "[!CAUTION]", "<details>", "<kbd>", "<sup>", "<sub>", "<mark>", "- [x]", "\\*", "data:image/png;base64,", "  \n"]) {
      expect(sampleReport).toContain(marker);
    }
  });

  it("uses the reserved example domain for every address but the tagged one", () => {
    const hosts = [...sampleReport.matchAll(/https?:\/\/([^/\s)>]+)/g)].map((m) => m[1]);
    expect(hosts.filter((h) => h !== "example.com")).toEqual(["developers.google.com"]);
  });
});
