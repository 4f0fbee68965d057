// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { DiskChangeBanner } from "../disk-change-banner";
import { LineDiff } from "../line-diff-view";
import { docActions, getDocState } from "@/core/store";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLDivElement;
let root: Root;
beforeEach(() => {
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  docActions.close();
});

function button(text: string): HTMLButtonElement {
  const b = [...document.querySelectorAll("button")].find((x) => x.textContent === text);
  if (!b) throw new Error(`no button ${text}`);
  return b;
}

function openDirtyDocument() {
  docActions.open({ name: "a.md", path: "/tmp/a.md", handle: null, mtime: 1, text: "one\ntwo\n", lineEnding: "lf", bom: false });
  docActions.edit("one\ntwo\nmine\n");
  docActions.external("one\nthree\n", 2);
}

describe("LineDiff", () => {
  it("renders rows with numbers, marks and gaps", () => {
    act(() => root.render(<LineDiff before={"a\n1\n2\n3\n4\n5\n6\nb\n"} after={"A\n1\n2\n3\n4\n5\n6\nB\n"} />));
    const box = host.querySelector(".tq-diff")!;
    expect(box.getAttribute("role")).toBe("figure");
    expect(box.getAttribute("aria-label")).toBe("Proposed change");
    const rows = [...box.children].map((el) =>
      el.classList.contains("tq-diff-gap") ? el.textContent : `${el.getAttribute("data-type")}|${el.textContent}`,
    );
    expect(rows).toEqual(["del|1\u2212a", "add|1+A", "same|21", "same|32", "2 unchanged lines", "same|65", "same|76", "del|8\u2212b", "add|8+B", "same|9 "]);
    expect(box.querySelector("[aria-hidden=true]")?.textContent).toBe("\u2212");
  });

  it("says so when nothing differs", () => {
    act(() => root.render(<LineDiff before="same" after="same" />));
    expect(host.textContent).toBe("No differences.");
  });
});

describe("DiskChangeBanner", () => {
  it("shows only while a disk version waits, and Keep mine keeps the edits", () => {
    act(() => root.render(<DiskChangeBanner />));
    expect(host.textContent).toBe("");
    act(() => openDirtyDocument());
    expect(host.textContent).toContain("This file changed on disk while you have edits that are not saved. Nothing has been overwritten.");
    expect([...host.querySelectorAll(".tq-notice button")].map((b) => b.textContent)).toEqual([
      "Compare", "Load the disk version", "Keep mine",
    ]);
    act(() => button("Keep mine").click());
    expect(getDocState().external).toBeNull();
    expect(getDocState().mtime).toBe(2);
    expect(getDocState().source).toBe("one\ntwo\nmine\n");
    expect(host.querySelector(".tq-notice")).toBeNull();
  });

  it("loads the disk version as an undoable step", () => {
    act(() => root.render(<DiskChangeBanner />));
    act(() => openDirtyDocument());
    act(() => button("Load the disk version").click());
    expect(getDocState().source).toBe("one\nthree\n");
    expect(getDocState().external).toBeNull();
    act(() => void docActions.undo());
    expect(getDocState().source).toBe("one\ntwo\nmine\n");
  });

  it("compares the two versions and closes the dialog when the version goes", () => {
    act(() => root.render(<DiskChangeBanner />));
    act(() => openDirtyDocument());
    act(() => button("Compare").click());
    const dialog = document.querySelector("dialog")!;
    expect(dialog.hasAttribute("open")).toBe(true);
    expect(dialog.textContent).toContain("Your edits and the file on disk");
    expect([...dialog.querySelectorAll(".tq-diff-row")].map((r) => r.getAttribute("data-type"))).toEqual([
      "same", "del", "del", "add", "same",
    ]);
    act(() => docActions.keepMine(2));
    expect(document.querySelector("dialog")).toBeNull();
    act(() => docActions.external("one\nfour\n", 3));
    expect(document.querySelector("dialog")?.hasAttribute("open") ?? false).toBe(false);
  });
});
