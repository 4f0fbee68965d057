// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { isStuck, observeReveals, REVEAL_OPTIONS } from "../reveal";

type Callback = (entries: Array<{ target: Element; isIntersecting: boolean }>) => void;

class FakeObserver {
  static last: FakeObserver | null = null;
  observed = new Set<Element>();
  disconnected = false;
  constructor(public callback: Callback, public options: IntersectionObserverInit) {
    FakeObserver.last = this;
  }
  observe(el: Element) { this.observed.add(el); }
  unobserve(el: Element) { this.observed.delete(el); }
  disconnect() { this.disconnected = true; this.observed.clear(); }
  fire(el: Element, isIntersecting: boolean) { this.callback([{ target: el, isIntersecting }]); }
}

function page() {
  document.body.innerHTML = `
    <section id="a" data-reveal><p class="mk-r">a</p></section>
    <figure id="shot" class="mk-shot"></figure>
    <div id="plain"></div>`;
  return (id: string) => document.getElementById(id)!;
}

describe("scroll reveal", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    document.body.innerHTML = "";
  });

  it("marks a watched element once it enters the view, then stops watching it; stop disconnects", () => {
    vi.stubGlobal("IntersectionObserver", FakeObserver);
    const byId = page();
    const stop = observeReveals(document);
    const io = FakeObserver.last!;
    expect(io.options).toEqual(REVEAL_OPTIONS);
    expect([...io.observed].map((e) => e.id).sort()).toEqual(["a", "shot"]);

    io.fire(byId("a"), false);
    expect(byId("a").hasAttribute("data-in")).toBe(false);
    io.fire(byId("a"), true);
    expect(byId("a").getAttribute("data-in")).toBe("1");
    expect([...io.observed].map((e) => e.id)).toEqual(["shot"]);

    stop();
    expect(io.disconnected).toBe(true);
  });

  it("shows everything at once where the browser has no intersection observer", () => {
    vi.stubGlobal("IntersectionObserver", undefined);
    const byId = page();
    observeReveals(document)();
    expect(["a", "shot", "plain"].map((id) => byId(id).getAttribute("data-in"))).toEqual(["1", "1", null]);
  });
});

describe("header stuck mark", () => {
  it.each([
    [0, false, false],
    [8, false, false],
    [9, false, true],
    [0, true, true],
  ])("scrolled %i px, sheet open %s: stuck %s", (y, open, stuck) => {
    expect(isStuck(y, open)).toBe(stuck);
  });
});
