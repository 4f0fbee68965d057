import { beforeEach, describe, expect, it, vi } from "vitest";
import { repairDocument } from "@/check/repair";

vi.mock("@/render/reading", () => ({ getSettings: () => ({ lineEnding: "lf" }), remoteImagesDefault: () => false }));

const { docActions, getDocState, isDirty, whenRepaired } = await import("../store");

/** A long draft with damage all through it: citation markers, tracking tags, broken tables, chat images. */
function damagedDraft(blocks: number): string {
  const out = ["# Report", ""];
  for (let i = 1; i < blocks; i++) {
    if (i % 4 === 0) out.push(`Revenue ${i} rose 12% 【4†source】.`, `See [report](https://example.org/${i}?utm_source=chatgpt.com).`, "");
    else if (i % 4 === 1) out.push("| a | b |", "|---|", `| ${i} | 2 | 3 |`, "");
    else if (i % 4 === 2) out.push(`![chart](sandbox:/mnt/data/${i}.png)`, `Plain words ${i}.`, "");
    else out.push(`## Section ${i}`, "");
  }
  return out.join("\n");
}

const file = (text: string) => ({ name: "a.md", path: "/home/u/a.md", handle: null, mtime: 1, text, lineEnding: "lf" as const, bom: false });

describe("a long draft's repair", () => {
  const text = damagedDraft(12_000);
  const whole = repairDocument(text);

  beforeEach(() => docActions.close());

  it("shows the repaired first stretch at once, then the whole repaired text, neither an edit nor an undo step", async () => {
    expect(text.length).toBeGreaterThan(400_000);
    docActions.open(file(text));
    const first = getDocState();
    expect(first.repairing).toBe(true);
    expect(first.source.length).toBeLessThan(text.length / 4);
    expect(whole.startsWith(first.source + "\n")).toBe(true);
    expect(first.source).not.toMatch(/【|utm_source|sandbox:|\|---\|/);
    expect(isDirty(first)).toBe(false);
    await whenRepaired();
    const done = getDocState();
    expect(done).toMatchObject({ source: whole, saved: whole, repairing: false, past: [], future: [] });
    expect(isDirty(done)).toBe(false);
  });

  it("an edit of the first stretch meanwhile is laid over the whole repaired text and undoes to it", () => {
    docActions.create(text);
    const head = getDocState().source;
    expect(getDocState().repairing).toBe(true);
    docActions.edit(head.replace("# Report", "# Report, edited"));
    expect(getDocState()).toMatchObject({ source: whole.replace("# Report", "# Report, edited"), repairing: false });
    expect(docActions.undo()).toBe(true);
    expect(getDocState().source).toBe(whole);
    expect(getDocState().past).toEqual([]);
  });

  it("a reload of a long text is one undo step from the text before to the whole repaired text", async () => {
    docActions.open(file("mine"));
    docActions.reload(text, 2);
    expect(getDocState().repairing).toBe(true);
    await whenRepaired();
    expect(getDocState()).toMatchObject({ source: whole, saved: whole });
    expect(docActions.undo()).toBe(true);
    expect(getDocState().source).toBe("mine");
    expect(docActions.redo()).toBe(true);
    expect(getDocState().source).toBe(whole);
  });
});
