import "fake-indexeddb/auto";
import { afterEach, describe, expect, it, vi } from "vitest";
import { setActiveEditChanged, setActiveEditCommit } from "@/core/action-slots";
import { bootSteps, decideClose, resetOpenPathEvents, startInitialDocument, startHostWiring, startWindowState, windowReport, type HostWiringApi } from "../boot";
import { createEventInbox } from "@/core/host-inbox";
import { docActions, getDocState, initialDocState } from "@/core/store";

afterEach(() => {
  setActiveEditCommit(null);
  setActiveEditChanged(false);
  docActions.close();
  resetOpenPathEvents();
});

const file = (text = "one\n") => ({ name: "a.md", path: "/home/ana/a.md", handle: null, mtime: 1, text, lineEnding: "lf" as const, bom: false });

describe("event inbox", () => {
  it("keeps events that arrive with no consumer, in order, and hands them over on attach", () => {
    let deliver: (v: string) => void = () => undefined;
    const inbox = createEventInbox<string>((d) => {
      deliver = d;
      return () => undefined;
    });
    deliver("a");
    deliver("b");
    const got: string[] = [];
    const detach = inbox.attach((v) => got.push(v));
    deliver("c");
    detach();
    deliver("d"); // between two consumers
    inbox.attach((v) => got.push("2:" + v));
    expect(got).toEqual(["a", "b", "c", "2:d"]);
    expect(inbox.pending()).toEqual([]);
  });

  it("bounds the queue, dropping the oldest; close stops the source", () => {
    let deliver: (v: number) => void = () => undefined;
    let stopped = false;
    const inbox = createEventInbox<number>((d) => {
      deliver = d;
      return () => (stopped = true);
    }, 3);
    for (let i = 1; i <= 5; i++) deliver(i);
    expect(inbox.pending()).toEqual([3, 4, 5]);
    inbox.close();
    expect(stopped).toBe(true);
  });
});

describe("window report", () => {
  it.each([
    ["library screen", () => initialDocState(), false, { path: null, dirty: false, blank: true, title: "Tolvane" }],
    ["clean file", () => ({ ...initialDocState(), screen: "doc" as const, name: "a.md", path: "/a.md" }), false, { path: "/a.md", dirty: false, blank: false, title: "a.md" }],
    ["file with typing in an open block", () => ({ ...initialDocState(), screen: "doc" as const, name: "a.md", path: "/a.md" }), true, { path: "/a.md", dirty: true, blank: false, title: "a.md" }],
    ["edited file", () => ({ ...initialDocState(), screen: "doc" as const, name: "a.md", path: "/a.md", source: "x", saved: "y" }), false, { path: "/a.md", dirty: true, blank: false, title: "a.md" }],
    ["draft with typing (kept by the autosave)", () => ({ ...initialDocState(), screen: "doc" as const, name: "Untitled" }), true, { path: null, dirty: false, blank: false, title: "Untitled" }],
  ])("%s", (_name, doc, editor, want) => {
    expect(windowReport(doc(), editor)).toEqual(want);
  });

  it("reports again when an open editor's text starts or stops differing, not on every keystroke", async () => {
    docActions.open(file());
    const sent: { dirty: boolean }[] = [];
    const stop = startWindowState({
      setWindowState: async (s) => void sent.push({ dirty: s.dirty }),
      setTitle: async () => undefined,
    });
    setActiveEditChanged(true);
    setActiveEditChanged(true);
    setActiveEditChanged(false);
    stop();
    setActiveEditChanged(true);
    expect(sent).toEqual([{ dirty: false }, { dirty: true }, { dirty: false }]);
  });

  it("holds every report until the path waiting for the window is open", async () => {
    const sent: { blank: boolean; path: string | null }[] = [];
    let opened: () => void = () => undefined;
    const ready = new Promise<void>((resolve) => (opened = resolve));
    const stop = startWindowState(
      { setWindowState: async (s) => void sent.push({ blank: s.blank, path: s.path }), setTitle: async () => undefined },
      ready,
    );
    setActiveEditChanged(true);
    await Promise.resolve();
    // An empty library screen reported now would draw another file into this window.
    expect(sent).toEqual([]);
    docActions.open(file());
    opened();
    await ready;
    await new Promise((r) => setTimeout(r, 0));
    stop();
    expect(sent).toEqual([{ blank: false, path: "/home/ana/a.md" }]);
  });
});

function fakeApi(pending: string | null) {
  const order: string[] = [];
  const handlers: Record<string, (v: unknown) => unknown> = {};
  const api: HostWiringApi = {
    onOpenPath: async (cb) => {
      order.push("open-path");
      handlers["open-path"] = cb as (v: unknown) => void;
      return () => order.push("unlisten open-path");
    },
    onCloseRequested: async (cb) => {
      order.push("close");
      handlers.close = cb;
      return () => order.push("unlisten close");
    },
    onFileDrop: async (cb) => {
      order.push("drop");
      handlers.drop = cb as (v: unknown) => void;
      return () => order.push("unlisten drop");
    },
    takePendingPath: async () => {
      order.push("pending");
      return pending;
    },
    openWindow: async (path) => void order.push("open_window " + path),
  };
  return { api, order, handlers };
}

describe("host wiring", () => {
  it("registers every listener before asking for the pending path, and removes them on teardown", async () => {
    const { api, order } = fakeApi(null);
    const stop = startHostWiring(api, () => {
      order.push("menu");
      return () => order.push("unlisten menu");
    });
    await new Promise((r) => setTimeout(r, 0));
    expect(order).toEqual(["menu", "open-path", "close", "drop", "pending"]);
    stop();
    // The open-path listener lives for the page's whole life.
    expect(order.slice(5).sort()).toEqual(["unlisten close", "unlisten drop", "unlisten menu"]);
  });

  it("a drop while a document is shown goes to another window", async () => {
    const { api, order, handlers } = fakeApi(null);
    const stop = startHostWiring(api, () => () => undefined);
    await new Promise((r) => setTimeout(r, 0));
    docActions.open(file());
    handlers.drop("/home/ana/b.md");
    await new Promise((r) => setTimeout(r, 0));
    expect(order).toContain("open_window /home/ana/b.md");
    expect(getDocState().path).toBe("/home/ana/a.md");
    stop();
  });
});

describe("close requests", () => {
  it("a failing decision keeps the window", async () => {
    expect(await decideClose(async () => Promise.reject(new Error("x")))).toBe(false);
  });

  it("a draft whose library write fails is asked about instead of being dropped", async () => {
    vi.resetModules();
    const confirmDiscard = vi.fn(async () => false);
    vi.doMock("@/core/bridge", async (orig) => ({ ...(await orig<typeof import("@/core/bridge")>()), confirmDiscard }));
    vi.doMock("@/core/library/store", async (orig) => {
      const real = await orig<typeof import("@/core/library/store")>();
      const store = await import("@/core/store");
      return {
        ...real,
        syncLibraryEntry: async () => {
          const s = store.getDocState();
          store.docActions.draftStored(s.id, false);
          return false;
        },
      };
    });
    const actions = await import("@/core/actions");
    const store = await import("@/core/store");
    store.docActions.create("typed words");
    let committed = false;
    (await import("@/core/action-slots")).setActiveEditCommit(() => (committed = true));
    expect(await actions.confirmLeave()).toBe(false);
    expect(committed).toBe(true);
    expect(confirmDiscard).toHaveBeenCalledTimes(1);
    vi.doUnmock("@/core/bridge");
    vi.doUnmock("@/core/library/store");
  });
});

describe("embedded editor", () => {
  it("starts nothing (no host, theme, watcher or autosave) and shows its own document until it goes", () => {
    const calls: string[] = [];
    vi.stubGlobal("window", {
      __tolvaneHost: new Proxy({}, { get: (_t, key) => () => calls.push(String(key)) }),
      addEventListener: () => calls.push("addEventListener"),
      matchMedia: () => calls.push("matchMedia"),
    });
    try {
      const stopBoot = bootSteps({ embedded: true, desktop: true });
      const stopDoc = startInitialDocument({ text: "# Demo\n", name: "demo.md" });
      expect(getDocState()).toMatchObject({ screen: "doc", name: "demo.md", source: "# Demo\n" });
      stopDoc();
      stopBoot();
      expect(getDocState().screen).toBe("home");
      expect(calls).toEqual([]);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("an editor without an initial document still leaves the library behind when it goes", () => {
    const stop = startInitialDocument(undefined);
    docActions.create("# Opened later\n", "later.md");
    expect(getDocState().screen).toBe("doc");
    stop();
    expect(getDocState().screen).toBe("home");
  });
});
