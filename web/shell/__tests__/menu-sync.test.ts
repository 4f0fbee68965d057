import "fake-indexeddb/auto";
import { afterEach, describe, expect, it } from "vitest";
import { setActiveEditCommit } from "@/core/action-slots";
import { prepareForQuit, startMenuStateSync } from "../menu-sync";
import { docActions, isDirty } from "@/core/store";
import { updateSettings } from "@/render/reading";

afterEach(() => {
  setActiveEditCommit(null);
  docActions.close();
});

describe("before Quit", () => {
  it("commits the open block before it reports the window, so the report counts it", async () => {
    docActions.open({ name: "a.md", path: "/tmp/a.md", handle: null, mtime: 1, text: "one\n", lineEnding: "lf", bom: false });
    setActiveEditCommit(() => docActions.edit("one\ntyped\n"));
    const reports: boolean[] = [];
    await prepareForQuit(async () => reports.push(isDirty()));
    expect(reports).toEqual([true]);
  });

  it("still reports when the commit throws", async () => {
    setActiveEditCommit(() => {
      throw new Error("editor gone");
    });
    let reported = false;
    await prepareForQuit(async () => (reported = true));
    expect(reported).toBe(true);
  });
});

describe("menu state reports", () => {
  it("sends at once and again only when the marks change", async () => {
    const sent: string[][] = [];
    const stop = startMenuStateSync((ids) => sent.push(ids));
    docActions.create("x");
    updateSettings({ toolbar: true });
    docActions.edit("xy"); // no mark changed
    stop();
    updateSettings({ focus: true }); // after stop: not sent
    await new Promise((r) => setTimeout(r, 0));
    expect(sent).toEqual([["theme-default"], ["theme-default", "toolbar"]]);
  });
});
