import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import fc from "fast-check";
import { afterAll, describe, expect, it } from "vitest";
import { diffRows, gapLabel, lineDiff, withContext, type DiffItem } from "../line-diff";

const dir = mkdtempSync(join(tmpdir(), "tq-diff-"));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

// Deleted and added line counts as GNU diff reports them (minimal mode), for
// many pairs in one shell run.
function gnuCounts(pairs: readonly [string, string][]): { del: number; add: number }[] {
  pairs.forEach(([before, after], i) => {
    writeFileSync(join(dir, `a${i}`), before + "\n");
    writeFileSync(join(dir, `b${i}`), after + "\n");
  });
  const script = `i=0; while [ $i -lt ${pairs.length} ]; do
    diff --minimal a$i b$i | awk 'BEGIN{d=0;a=0} /^< /{d++} /^> /{a++} END{print d, a}'; i=$((i+1)); done`;
  const out = execFileSync("sh", ["-c", script], { cwd: dir, encoding: "utf8" });
  return out.trim().split("\n").map((line) => {
    const [del, add] = line.split(" ").map(Number);
    return { del, add };
  });
}

const text = fc
  .array(fc.constantFrom("a", "b", "c", "", "d d"), { minLength: 0, maxLength: 30 })
  .map((ls) => ls.join("\n"));

describe("diffRows", () => {
  it("deletes and adds as many lines as GNU diff on random pairs", () => {
    const pairs = fc.sample(fc.tuple(text, text), { numRuns: 200, seed: 20261216 });
    const gnu = gnuCounts(pairs);
    pairs.forEach(([before, after], i) => {
      const rows = diffRows(before, after);
      const count = (k: string) => rows.filter((r) => r.kind === k).length;
      expect({ del: count("del"), add: count("add") }, JSON.stringify([before, after])).toEqual(gnu[i]);
      // Reading the rows back gives both texts.
      expect(rows.filter((r) => r.kind !== "add").map((r) => r.text).join("\n")).toBe(before);
      expect(rows.filter((r) => r.kind !== "del").map((r) => r.text).join("\n")).toBe(after);
    });
  }, 60_000);

  it("numbers before lines as before and added lines as after", () => {
    expect(diffRows("a\nb\nc", "a\nx\ny\nc")).toEqual([
      { kind: "same", line: 1, text: "a" },
      { kind: "del", line: 2, text: "b" },
      { kind: "add", line: 2, text: "x" },
      { kind: "add", line: 3, text: "y" },
      { kind: "same", line: 3, text: "c" },
    ]);
  });

  it("falls back to delete-all then add-all above four million pairs", () => {
    const lines = Array.from({ length: 3000 }, (_, i) => `line ${i}`);
    const before = lines.join("\n");
    const after = ["first", ...lines.slice(1, -1), "last"].join("\n");
    const rows = diffRows(before, after);
    expect(rows).toHaveLength(6000);
    expect(rows.slice(0, 3000).every((r, i) => r.kind === "del" && r.line === i + 1)).toBe(true);
    expect(rows.slice(3000).every((r, i) => r.kind === "add" && r.line === i + 1)).toBe(true);
  });
});

describe("context", () => {
  it("shows a middle change with two lines each side and no gaps at the ends", () => {
    const lines = Array.from({ length: 1000 }, (_, i) => `l${i}`);
    const after = [...lines];
    after[500] = "changed";
    const items = lineDiff(lines.join("\n"), after.join("\n"));
    const rows = items.map((it) => (it.type === "row" ? `${it.row.kind}:${it.row.line}` : `gap:${it.count}`));
    expect(rows).toEqual(["same:499", "same:500", "del:501", "add:501", "same:502", "same:503"]);
  });

  it("joins hidden runs between changes into one gap row", () => {
    const items: DiffItem[] = withContext(diffRows("x\n1\n2\n3\n4\n5\n6\ny", "X\n1\n2\n3\n4\n5\n6\nY"));
    expect(items.map((it) => (it.type === "gap" ? `gap ${it.count}` : it.row.kind))).toEqual([
      "del", "add", "same", "same", "gap 2", "same", "same", "del", "add",
    ]);
    expect(gapLabel(2)).toBe("2 unchanged lines");
    expect(gapLabel(1)).toBe("1 unchanged line");
  });

  it("has nothing to show for equal texts", () => {
    expect(lineDiff("a\nb", "a\nb")).toEqual([]);
  });
});
