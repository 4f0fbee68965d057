// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

vi.mock("@/check/repair", () => ({ repairDocument: (t: string) => t }));
vi.mock("@/render/reading", () => ({ getSettings: () => ({ lineEnding: "lf" }), remoteImagesDefault: () => false }));
vi.mock("@/core/toast", () => ({ toast: () => 0, toastError: () => 0 }));
vi.mock("@/core/library/store", () => ({
  syncLibraryEntry: async () => true, findEntryByPath: async () => null, getLibrarySnapshot: () => ({ docs: [] }),
}));

import { focusedTextEditor, undoCommand } from "../actions";
import { docActions, getDocState } from "../store";

afterEach(() => {
  document.body.innerHTML = "";
});

describe("undo routing by focus", () => {
  it.each([
    ["<input id=t>", true],
    ["<textarea id=t></textarea>", true],
    ['<div class="cm-editor"><div id=t contenteditable="true" tabindex=0></div></div>', true],
    ["<button id=t>b</button>", false],
  ])("%s takes the focus: focusedTextEditor finds it = %s", (html, found) => {
    document.body.innerHTML = html;
    document.getElementById("t")!.focus();
    expect(focusedTextEditor() === document.getElementById("t")).toBe(found);
  });

  it("undo while a text input has the focus goes to the input and leaves the store alone", async () => {
    const exec = vi.fn(() => true);
    Object.defineProperty(document, "execCommand", { value: exec, configurable: true });
    docActions.create("a");
    docActions.edit("b");
    document.body.innerHTML = "<input id=t>";
    document.getElementById("t")!.focus();
    await undoCommand();
    expect(exec).toHaveBeenCalledWith("undo");
    expect(getDocState().source).toBe("b");
    document.getElementById("t")!.blur();
    await undoCommand();
    expect(getDocState().source).toBe("a");
  });
});
