import { describe, expect, it } from "vitest";
import {
  commandAvailabilityChanged, commandAvailable, registerCommandHandler, subscribeCommandAvailability, unavailableCommandIds,
} from "@/shell/commands";
import { desktopKeyCommand, recentPaths, recentPayload } from "@/shell/desktop-commands";
import type { LibrarySnapshot } from "@/core/library/store";

describe("which menu items the page can act on", () => {
  it("an id with nothing behind it is unavailable until a handler comes, and again after it goes", () => {
    const seen: number[] = [];
    const stop = subscribeCommandAvailability(() => seen.push(1));
    expect(commandAvailable("word-count")).toBe(false);
    expect(unavailableCommandIds()).toContain("word-count");
    const remove = registerCommandHandler("word-count", () => true);
    expect(commandAvailable("word-count")).toBe(true);
    expect(unavailableCommandIds()).not.toContain("word-count");
    remove();
    expect(commandAvailable("word-count")).toBe(false);
    expect(seen.length).toBe(2);
    stop();
  });

  it("a handler that can act only sometimes makes the item available only then", () => {
    let open = false;
    const remove = registerCommandHandler("task-toggle", () => open, { available: () => open });
    expect(commandAvailable("task-toggle")).toBe(false);
    open = true;
    commandAvailabilityChanged();
    expect(commandAvailable("task-toggle")).toBe(true);
    remove();
  });

  it("the map's own entries, the host's items and the help items", () => {
    for (const id of ["save", "undo", "toggle-source", "find", "focus-mode", "new-window", "always-on-top"]) {
      expect(commandAvailable(id), id).toBe(true);
    }
    expect(unavailableCommandIds()).toEqual(expect.arrayContaining(["help-quick-start", "export-epub"]));
  });
});

describe("desktop page commands", () => {
  const snapshot = (docs: { path: string | null; updatedAt: number }[]) =>
    ({ docs, folders: [], loaded: true }) as unknown as LibrarySnapshot;

  it("Open Recent lists library files touched since the last clearing, newest first, once each", () => {
    const docs = [
      { path: "/a.md", updatedAt: 50 },
      { path: null, updatedAt: 40 },
      { path: "/b.md", updatedAt: 30 },
      { path: "/a.md", updatedAt: 20 },
      { path: "relative.md", updatedAt: 15 },
      { path: "/c.md", updatedAt: 5 },
    ];
    expect(recentPaths(snapshot(docs), 0)).toEqual(["/a.md", "/b.md", "/c.md"]);
    expect(recentPaths(snapshot(docs), 10)).toEqual(["/a.md", "/b.md"]);
    expect(recentPaths(snapshot(docs), 0, 1)).toEqual(["/a.md"]);
    expect(recentPayload(["/a b.md", "/c&d.md"])).toBe("p=%2Fa+b.md&p=%2Fc%26d.md");
  });

  it.each([
    [{ key: "/", ctrlKey: true }, false, "toggle-source"],
    [{ key: "/", ctrlKey: true }, true, "toggle-source"],
    [{ key: "z", ctrlKey: true }, false, "undo"],
    [{ key: "Z", ctrlKey: true, shiftKey: true }, false, "redo"],
    [{ key: "z", ctrlKey: true }, true, null],
    [{ key: "/", ctrlKey: true, altKey: true }, false, null],
    [{ key: "/" }, false, null],
  ])("key %j (in an editor: %s) → %s", (key, inEditor, want) => {
    const e = { ctrlKey: false, altKey: false, metaKey: false, shiftKey: false, ...key } as KeyboardEvent;
    expect(desktopKeyCommand(e, inEditor)).toBe(want);
  });
});
