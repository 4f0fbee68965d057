import { describe, expect, it } from "vitest";
import type { Block } from "../blocks";
import { ProgressiveRender, browserScheduler, holdBackgroundRendering, type IdleScheduler } from "../progressive";

function blocks(n: number, linesEach = 2): Block[] {
  return Array.from({ length: n }, (_, i) => ({
    key: `paragraph-${i}-0`,
    kind: "paragraph" as const,
    start: i * (linesEach + 1),
    end: i * (linesEach + 1) + linesEach,
    html: `<p>${i}</p>`,
  }));
}

/** A scheduler whose clock moves 1 ms per render and whose idle work runs on demand. */
function manual() {
  let clock = 0;
  const queue: ((budget: number) => void)[] = [];
  const s: IdleScheduler = {
    request: (work) => queue.push(work),
    cancel: () => queue.splice(0),
    now: () => clock,
  };
  const render = (b: Block) => {
    clock += 1;
    return b.html.replace("p>", "p data-clean>");
  };
  return { s, render, runIdle: () => queue.shift()?.(0), pending: () => queue.length };
}

describe("ProgressiveRender", () => {
  it("renders the first screen at once and the rest in idle slices, ending with every block", () => {
    const m = manual();
    const doc = blocks(200);
    const view = new ProgressiveRender(doc, m.render, { firstScreenLines: 30, sliceMs: 8 }, m.s);
    expect(view.html(0)).toBe("<p data-clean>0</p>");
    expect(view.html(9)).not.toBeNull(); // line 27 is still on the first screen
    expect(view.html(199)).toBeNull();
    let slices = 0;
    let heard = 0;
    view.subscribe(() => heard++);
    while (m.pending()) {
      m.runIdle();
      slices++;
    }
    expect(view.done).toBe(true);
    expect(slices).toBeGreaterThan(10);
    expect(new Set(view.takeReady()).size).toBe(200);
    expect(view.takeReady()).toEqual([]);
    expect(heard).toBe(slices);
    doc.forEach((b, i) => expect(view.html(i)).toBe(m.render(b)));
  });

  it("ends a slice after the block that used up its time, however slow each block is", () => {
    for (const cost of [1, 5, 40]) {
      let clock = 0;
      const queue: ((budget: number) => void)[] = [];
      const s: IdleScheduler = { request: (work) => queue.push(work), cancel: () => queue.splice(0), now: () => clock };
      const render = (b: Block) => {
        clock += cost;
        return b.html;
      };
      const view = new ProgressiveRender(blocks(300), render, { firstScreenLines: 3, sliceMs: 8 }, s);
      let longest = 0;
      while (queue.length) {
        const t0 = clock;
        queue.shift()!(0);
        longest = Math.max(longest, clock - t0);
      }
      expect(view.done).toBe(true);
      expect(longest).toBeLessThan(8 + cost);
    }
  });

  it("renders in batches, where the render can, to the same HTML, within a slice's time however slow each block is", () => {
    for (const cost of [0.05, 1, 5, 40]) {
      let clock = 0;
      const queue: ((budget: number) => void)[] = [];
      const s: IdleScheduler = { request: (work) => queue.push(work), cancel: () => queue.splice(0), now: () => clock };
      const one = (b: Block) => b.html.replace("p>", "p data-clean>");
      const batches: number[] = [];
      const render = Object.assign(
        (b: Block) => {
          clock += cost;
          return one(b);
        },
        {
          many: (bs: readonly Block[]) => {
            clock += cost * bs.length;
            batches.push(bs.length);
            return bs.map(one);
          },
        },
      );
      const doc = blocks(300);
      const view = new ProgressiveRender(doc, render, { firstScreenLines: 3, sliceMs: 8 }, s);
      let longest = 0;
      while (queue.length) {
        const t0 = clock;
        queue.shift()!(0);
        longest = Math.max(longest, clock - t0);
      }
      expect(view.done).toBe(true);
      doc.forEach((b, i) => expect(view.html(i)).toBe(one(b)));
      expect(new Set(view.takeReady()).size).toBe(300);
      // Batches of many cheap blocks, one block at a time once a block is slow.
      if (cost < 1) expect(Math.max(...batches)).toBeGreaterThan(8);
      else expect(Math.max(...batches.slice(1))).toBeLessThanOrEqual(Math.max(1, Math.ceil(6 / cost)));
      expect(longest).toBeLessThan(8 + Math.max(6, cost) + 1);
    }
  });

  it("starts at the block being read, then fills in the blocks above", () => {
    const m = manual();
    const view = new ProgressiveRender(blocks(100), m.render, { start: 50, firstScreenLines: 9, sliceMs: 0 }, m.s);
    expect(view.html(50)).not.toBeNull();
    expect(view.html(0)).toBeNull();
    while (m.pending()) m.runIdle();
    expect(view.html(0)).not.toBeNull();
  });

  it("makes a far block ready on demand, and finishes everything when asked", () => {
    const m = manual();
    const view = new ProgressiveRender(blocks(100), m.render, { firstScreenLines: 3, sliceMs: 0 }, m.s);
    expect(view.ensure(80)).toBe("<p data-clean>80</p>");
    const count = view.readyCount;
    view.ensure(80);
    expect(view.readyCount).toBe(count);
    view.finish();
    expect(view.done).toBe(true);
    expect(m.pending()).toBe(0);
  });

  it("stops working once disposed", () => {
    const m = manual();
    const view = new ProgressiveRender(blocks(50), m.render, { firstScreenLines: 3, sliceMs: 0 }, m.s);
    view.dispose();
    while (m.pending()) m.runIdle();
    expect(view.done).toBe(false);
  });

  it("handles an empty document", () => {
    const m = manual();
    const view = new ProgressiveRender([], m.render, {}, m.s);
    expect(view.done).toBe(true);
    expect(view.html(0)).toBeNull();
  });
});

describe("background rendering held", () => {
  const turns = async (n: number) => {
    for (let i = 0; i < n; i++) await new Promise<void>((r) => setTimeout(r, 0));
  };

  it("waits while held and goes on, in order, once let go; a job cancelled meanwhile never runs", async () => {
    const ran: string[] = [];
    holdBackgroundRendering(true);
    try {
      browserScheduler.request(() => ran.push("a"));
      const dropped = browserScheduler.request(() => ran.push("dropped"));
      browserScheduler.request(() => ran.push("b"));
      browserScheduler.cancel(dropped);
      await turns(5);
      expect(ran).toEqual([]);
    } finally {
      holdBackgroundRendering(false);
    }
    await turns(5);
    expect(ran).toEqual(["a", "b"]);
    browserScheduler.request(() => ran.push("c"));
    await turns(3);
    expect(ran).toEqual(["a", "b", "c"]);
  });
});
