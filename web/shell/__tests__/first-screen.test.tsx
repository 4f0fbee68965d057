// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { AppShell } from "../AppShell";
import { holdFirstScreen, LIBRARY_SHOWN } from "../first-screen";
import { docActions } from "@/core/store";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLDivElement;
let root: Root;
beforeEach(() => {
  performance.clearMarks();
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  docActions.close();
});

function deferred() {
  let resolve!: () => void;
  const promise = new Promise<void>((r) => (resolve = r));
  return { promise, resolve };
}

const libraryShown = () => performance.getEntriesByName(LIBRARY_SHOWN).length > 0;

describe("the first screen of a window made for a file", () => {
  it("never puts the library on the page while the file is being opened", async () => {
    const opening = deferred();
    holdFirstScreen(opening.promise);
    act(() => root.render(<AppShell />));
    expect(host.querySelector(".tq-app")).not.toBeNull();
    expect(host.textContent).toBe("");
    // The file arrives: the document screen, never the library, is what shows first.
    await act(async () => {
      docActions.open({ name: "a.md", path: "/tmp/a.md", handle: null, mtime: 1, text: "# A\n", lineEnding: "lf", bom: false });
      opening.resolve();
      await opening.promise;
    });
    expect(libraryShown()).toBe(false);
  });

  it("shows the library once the host has no file for the window, or the file failed", async () => {
    const asking = deferred();
    holdFirstScreen(asking.promise);
    act(() => root.render(<AppShell />));
    expect(libraryShown()).toBe(false);
    await act(async () => {
      asking.resolve();
      await asking.promise;
    });
    expect(libraryShown()).toBe(true);
    expect(host.textContent).not.toBe("");
  });
});
