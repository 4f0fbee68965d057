import { afterEach, describe, expect, it, vi } from "vitest";

vi.mock("@/check/repair", () => ({ repairDocument: (t: string) => t }));
vi.mock("@/render/reading", () => ({ getSettings: () => ({ lineEnding: "lf" }), remoteImagesDefault: () => false }));

import { HOST_IPC_NAME, type HostIpc, type StartDocument } from "../host-ipc";
import { desktopApi, readPath } from "../bridge";
import { documentExpectedNow, resetStartDocument, startPath, takeStartRead } from "../start-document";

// A host whose bridge asked for the window's file as the page started (or
// not at all, `early` undefined), recording the calls the page makes itself.
function host(early?: () => Promise<StartDocument | null>) {
  const calls: string[] = [];
  let offered = early ? early() : null;
  offered?.catch(() => undefined);
  const ipc: HostIpc = {
    invoke: (async (command: string, args?: Record<string, unknown>) => {
      calls.push(command);
      if (command === "take_pending_path") return "/home/u/asked.md";
      if (command === "read_file") return { text: `read by the page: ${String(args?.path)}`, mtime: 5 };
      return null;
    }) as HostIpc["invoke"],
    listen: () => () => undefined,
    emit: async () => undefined,
    convertFileSrc: (p) => p,
  };
  if (early) {
    ipc.takeStartDocument = () => {
      const answer = offered;
      offered = null;
      return answer;
    };
  }
  vi.stubGlobal("window", { [HOST_IPC_NAME]: ipc });
  return { ipc, calls };
}

afterEach(() => {
  resetStartDocument();
  vi.unstubAllGlobals();
});

describe("the document a window was made for", () => {
  it("comes from the bridge's early ask: no round trip of the page's own, the text read once", async () => {
    const { ipc, calls } = host(async () => ({ path: "/home/u/notes.md", read: Promise.resolve({ text: "# Early\n", mtime: 42 }) }));
    expect(await startPath(ipc)).toBe("/home/u/notes.md");
    expect(await desktopApi.takePendingPath()).toBe("/home/u/notes.md");
    expect(takeStartRead("/home/u/other.md")).toBeNull();
    const file = await readPath("/home/u/notes.md");
    expect(file).toMatchObject({ path: "/home/u/notes.md", name: "notes.md", text: "# Early\n", mtime: 42 });
    // A second read of the same file (a reload from disk) asks the host again.
    expect((await readPath("/home/u/notes.md")).text).toBe("read by the page: /home/u/notes.md");
    expect(calls).toEqual(["read_file"]);
  });

  it("a failed early read fails the opening with the host's text", async () => {
    const read = Promise.reject("No such file (os error 2)");
    read.catch(() => undefined);
    const { ipc } = host(async () => ({ path: "/home/u/gone.md", read }));
    expect(await startPath(ipc)).toBe("/home/u/gone.md");
    await expect(readPath("/home/u/gone.md")).rejects.toBe("No such file (os error 2)");
  });

  type Case = [string, (() => Promise<StartDocument | null>) | undefined, string | null, string[]];
  it.each<Case>([
    ["nothing pending", async () => null, null, []],
    ["a host that does not ask early", undefined, "/home/u/asked.md", ["take_pending_path"]],
    ["an early ask that failed", async () => Promise.reject("Refused"), "/home/u/asked.md", ["take_pending_path"]],
  ])("%s", async (_name, early, path, calls) => {
    const h = host(early);
    expect(await desktopApi.takePendingPath()).toBe(path);
    expect(h.calls).toEqual(calls);
  });

  it.each<[string, boolean | undefined, boolean]>([
    ["a file is pending", true, true],
    ["nothing is pending", false, false],
    ["the host has not answered yet", undefined, false],
  ])("whether a file is coming is read at once, without taking it: %s", async (_name, expected, now) => {
    const { ipc } = host(async () => ({ path: "/home/u/notes.md", read: Promise.resolve({ text: "# Early\n", mtime: 1 }) }));
    ipc.startDocumentExpected = () => expected;
    expect(documentExpectedNow(ipc)).toBe(now);
    // The answer is still the page's to take.
    expect(await startPath(ipc)).toBe("/home/u/notes.md");
  });
});
