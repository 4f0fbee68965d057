// The watcher against a bridge over real files, changed by real outside
// writers: touch, sed -i and a write-then-rename.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, renameSync, rmSync, statSync, unlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeEach, describe, expect, it } from "vitest";
import { createDiskWatcher, RELOADED_MESSAGE, type DiskWatchDeps } from "../disk-watch";
import { decodeText } from "@/core/text-decode";
import { docActions, getDocState, isDirty } from "@/core/store";
import type { FileRef, OpenedFile } from "@/core/file-types";

const dir = mkdtempSync(join(tmpdir(), "tq-watch-"));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const pause = (ms: number) => new Promise((r) => setTimeout(r, ms));

function read(path: string): OpenedFile {
  const text = readFileSync(path, "utf8");
  return { name: path.split("/").pop()!, path, handle: null, mtime: statSync(path).mtimeMs, ...decodeText(text) };
}

interface Harness {
  deps: DiskWatchDeps;
  notes: string[];
  mtimeCalls: number;
  hidden: boolean;
  beforeMtime?: () => void;
}

function harness(): Harness {
  const h: Harness = {
    notes: [],
    mtimeCalls: 0,
    hidden: false,
    deps: {
      fileMtime: async (ref: FileRef) => {
        h.mtimeCalls++;
        await pause(1);
        h.beforeMtime?.();
        try {
          return ref.path ? statSync(ref.path).mtimeMs : null;
        } catch {
          return null;
        }
      },
      rereadFile: async (ref: FileRef) => (ref.path ? read(ref.path) : null),
      commitActiveEdit: () => undefined,
      pageHidden: () => h.hidden,
      notify: (m) => h.notes.push(m),
    },
  };
  return h;
}

let file = "";
let n = 0;
beforeEach(async () => {
  file = join(dir, `doc-${n++}.md`);
  writeFileSync(file, "# Title\n\nfirst\nsecond\n");
  docActions.open(read(file));
  await pause(5); // later writes get a later time
});

function sedReplace(from: string, to: string) {
  execFileSync("sed", ["-i", `s/${from}/${to}/`, file]);
}
function atomicWrite(text: string) {
  const tmp = `${file}.tmp`;
  writeFileSync(tmp, text);
  renameSync(tmp, file);
}

describe("disk watcher, clean document", () => {
  it("takes the new time of a touched file without a toast", async () => {
    const h = harness();
    const before = getDocState();
    execFileSync("touch", [file]);
    await createDiskWatcher(h.deps).check();
    const after = getDocState();
    expect(after.mtime).toBe(statSync(file).mtimeMs);
    expect(after.mtime).not.toBe(before.mtime);
    expect(after.source).toBe(before.source);
    expect(after.past).toEqual(before.past);
    expect(h.notes).toEqual([]);
  });

  it("reloads a file changed by sed -i, says so, and undo returns the old text", async () => {
    const h = harness();
    const old = getDocState().source;
    sedReplace("second", "changed");
    await createDiskWatcher(h.deps).check();
    expect(getDocState().source).toBe("# Title\n\nfirst\nchanged\n");
    expect(isDirty()).toBe(false);
    expect(h.notes).toEqual([RELOADED_MESSAGE]);
    docActions.undo();
    expect(getDocState().source).toBe(old);
  });

  it("never counts what the repair changes as a change on disk", async () => {
    writeFileSync(file, "See [a](https://example.com/page?utm_source=chatgpt.com).\n");
    docActions.open(read(file));
    expect(getDocState().source).toBe("See [a](https://example.com/page).\n");
    await pause(5);
    execFileSync("touch", [file]);
    const h = harness();
    await createDiskWatcher(h.deps).check();
    expect(h.notes).toEqual([]);
    expect(getDocState().past).toEqual([]);
    // With unsaved edits the same touch raises no banner either.
    docActions.edit("See [a](https://example.com/page).\n\nmore\n");
    await pause(5);
    execFileSync("touch", [file]);
    await createDiskWatcher(h.deps).check();
    expect(getDocState().external).toBeNull();
  });
});

describe("disk watcher, unsaved edits", () => {
  it("shows the banner, follows further changes, and clears when the file goes back", async () => {
    const h = harness();
    const w = createDiskWatcher(h.deps);
    docActions.edit("# Title\n\nfirst\nsecond\nmine\n");
    atomicWrite("# Title\n\ntheirs\n");
    await w.check();
    expect(getDocState().external?.text).toBe("# Title\n\ntheirs\n");
    expect(getDocState().source).toBe("# Title\n\nfirst\nsecond\nmine\n");
    await pause(5);
    sedReplace("theirs", "theirs again");
    await w.check();
    expect(getDocState().external).toMatchObject({ text: "# Title\n\ntheirs again\n", mtime: statSync(file).mtimeMs });
    await pause(5);
    atomicWrite("# Title\n\nfirst\nsecond\nmine\n"); // someone wrote exactly the shown text
    await w.check();
    expect(getDocState().external).toBeNull();
    expect(getDocState().mtime).toBe(statSync(file).mtimeMs);
    expect(h.notes).toEqual([]);
  });

  it("raises no banner when the file was only touched", async () => {
    const h = harness();
    docActions.edit("# Title\n\nedited\n");
    execFileSync("touch", [file]);
    await createDiskWatcher(h.deps).check();
    expect(getDocState().external).toBeNull();
    expect(getDocState().mtime).toBe(statSync(file).mtimeMs);
    expect(getDocState().source).toBe("# Title\n\nedited\n");
  });

  it("counts a block still open in an editor as an unsaved edit", async () => {
    const h = harness();
    h.deps.commitActiveEdit = () => docActions.edit("# Title\n\ntyped in the editor\n");
    sedReplace("first", "outside");
    await createDiskWatcher(h.deps).check();
    expect(getDocState().external?.text).toBe("# Title\n\noutside\nsecond\n");
    expect(getDocState().source).toBe("# Title\n\ntyped in the editor\n");
  });
});

describe("disk watcher, when it stays quiet", () => {
  it("does nothing while hidden, on the library screen, or without a file", async () => {
    const h = harness();
    h.hidden = true;
    sedReplace("first", "x");
    await createDiskWatcher(h.deps).check();
    h.hidden = false;
    docActions.create("draft");
    await createDiskWatcher(h.deps).check();
    docActions.close();
    await createDiskWatcher(h.deps).check();
    expect(h.mtimeCalls).toBe(0);
  });

  it("leaves the document alone when the file is gone", async () => {
    const h = harness();
    const before = getDocState();
    unlinkSync(file);
    await createDiskWatcher(h.deps).check();
    expect(getDocState()).toBe(before);
  });

  it("runs one check at a time and drops one whose document was replaced", async () => {
    const h = harness();
    const w = createDiskWatcher(h.deps);
    sedReplace("first", "x");
    await Promise.all([w.check(), w.check()]);
    expect(h.mtimeCalls).toBe(1);
    await pause(5);
    sedReplace("x", "y");
    const other = join(dir, "other.md");
    writeFileSync(other, "other\n");
    h.beforeMtime = () => docActions.open(read(other));
    await w.check();
    expect(getDocState().path).toBe(other);
    expect(getDocState().source).toBe("other\n");
    expect(h.notes).toEqual([RELOADED_MESSAGE]);
  });
});
