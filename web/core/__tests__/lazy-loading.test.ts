import { describe, expect, it, vi } from "vitest";
import { afterFirstPaint } from "../after-first-paint";
import { lazyModule } from "../lazy-module";

describe("lazyModule", () => {
  it("imports once, keeps the module, and tries again after a failed load", async () => {
    const importer = vi.fn().mockRejectedValueOnce(new Error("offline")).mockResolvedValue({ n: 1 });
    const mod = lazyModule(importer);
    expect(mod.current()).toBeNull();
    await expect(mod.load()).rejects.toThrow("offline");
    expect(mod.current()).toBeNull();
    const [a, b] = await Promise.all([mod.load(), mod.load()]);
    expect(a).toBe(b);
    expect(mod.current()).toEqual({ n: 1 });
    await mod.load();
    expect(importer).toHaveBeenCalledTimes(2);
  });
});

/** A window whose load, frames and idle time the test moves by hand. */
function fakeWindow(readyState: string) {
  const frames: (() => void)[] = [];
  const idles: (() => void)[] = [];
  const listeners = new Map<string, () => void>();
  const win = {
    document: { readyState },
    requestAnimationFrame: (f: () => void) => frames.push(f),
    cancelAnimationFrame: () => undefined,
    requestIdleCallback: (f: () => void) => idles.push(f),
    cancelIdleCallback: () => undefined,
    setTimeout: () => 0,
    clearTimeout: () => undefined,
    addEventListener: (type: string, f: () => void) => listeners.set(type, f),
    removeEventListener: (type: string) => listeners.delete(type),
  };
  const step = (list: (() => void)[]) => list.splice(0).forEach((f) => f());
  return { win: win as unknown as Window, frames, idles, step, fire: (type: string) => listeners.get(type)?.() };
}

describe("afterFirstPaint", () => {
  it("waits for the load, two frames and idle time before running", () => {
    const w = fakeWindow("loading");
    const task = vi.fn();
    afterFirstPaint(task, w.win);
    expect(w.frames).toHaveLength(0);
    w.fire("load");
    w.step(w.frames);
    expect(w.idles).toHaveLength(0);
    w.step(w.frames);
    expect(task).not.toHaveBeenCalled();
    w.step(w.idles);
    expect(task).toHaveBeenCalledTimes(1);
  });

  it("does nothing once cancelled", () => {
    const w = fakeWindow("complete");
    const task = vi.fn();
    const cancel = afterFirstPaint(task, w.win);
    w.step(w.frames);
    w.step(w.frames);
    cancel();
    w.step(w.idles);
    expect(task).not.toHaveBeenCalled();
  });
});
