// @vitest-environment jsdom
import { act, useRef } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { docActions } from "@/core/store";
import { toastSnapshot } from "@/core/toast";
import { linkMetaCache, type LinkMeta } from "../link-meta";
import { LinkEmbed } from "../LinkEmbed";
import { LinkHover, LINK_COPIED, LINK_NOT_COPIED } from "../LinkHover";
import { LinkImage } from "../LinkImage";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const meta = (over: Partial<LinkMeta> = {}): LinkMeta => ({
  url: "https://www.example.com/post",
  title: "A post",
  description: "What it says",
  image: "https://img.example.com/hero.png",
  site: "Example",
  icon: "https://www.example.com/icon.png",
  framable: true,
  ...over,
});

/** Puts a settled (or never settling) lookup in the cache, so no request is made. */
function known(url: string, value: LinkMeta | null | "pending"): void {
  linkMetaCache.set(url, value === "pending" ? new Promise(() => undefined) : Promise.resolve(value));
}

let host: HTMLDivElement;
let root: Root;
beforeEach(() => {
  linkMetaCache.clear();
  vi.stubGlobal("fetch", vi.fn(() => new Promise(() => undefined)));
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  docActions.remoteImages(false);
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function show(node: React.ReactNode): Promise<void> {
  await act(async () => root.render(node));
}

describe("LinkEmbed", () => {
  const href = "https://www.example.com/post";

  it("looks nothing up while the document keeps remote content off: the host and the address", async () => {
    const fetchSpy = vi.fn(() => new Promise<Response>(() => undefined));
    vi.stubGlobal("fetch", fetchSpy);
    await show(<LinkEmbed href={href} />);
    const text = host.querySelector(".tq-embed-text")!;
    expect([...text.children].map((c) => c.textContent)).toEqual(["example.com", href, href]);
    expect(fetchSpy).not.toHaveBeenCalled();
    expect(linkMetaCache.size).toBe(0);
  });

  it("shows skeleton bars while pending, then site, title, description and picture", async () => {
    docActions.remoteImages(true);
    known(href, "pending");
    await show(<LinkEmbed href={href} />);
    const card = host.querySelector("a.tq-embed")!;
    expect(card.getAttribute("target")).toBe("_blank");
    expect(card.getAttribute("rel")).toBe("noopener noreferrer");
    expect(card.querySelectorAll(".tq-embed-text > i.tq-skeleton")).toHaveLength(2);
    expect(card.querySelector(".tq-link-site")!.textContent).toBe("example.com");

    docActions.remoteImages(true);
    known(href, meta());
    await show(<LinkEmbed key="again" href={href} />);
    const text = host.querySelector(".tq-embed-text")!;
    expect([...text.children].map((c) => c.localName + ":" + c.textContent)).toEqual(["span:Example", "b:A post", "span:What it says"]);
    const picture = host.querySelector("img.tq-embed-image")!;
    expect(picture.getAttribute("src")).toBe("https://img.example.com/hero.png");
    expect(picture.getAttribute("referrerpolicy")).toBe("no-referrer");
    expect(picture.getAttribute("alt")).toBe("");
  });

  it("after a failed lookup shows the host and the address twice, and no picture", async () => {
    docActions.remoteImages(true);
    known(href, null);
    await show(<LinkEmbed href={href} />);
    const text = host.querySelector(".tq-embed-text")!;
    expect([...text.children].map((c) => c.textContent)).toEqual(["example.com", href, href]);
    expect(host.querySelector("img")).toBeNull();
    expect(host.querySelector(".tq-link-site svg[data-icon=globe]")).not.toBeNull();
  });

  it("never renders page text as markup", async () => {
    docActions.remoteImages(true);
    known(href, meta({ title: "<img src=x onerror=alert(1)>", description: "<b>bold</b>" }));
    await show(<LinkEmbed href={href} />);
    expect(host.querySelector(".tq-embed-text > b")!.textContent).toBe("<img src=x onerror=alert(1)>");
    const [, title, description] = [...host.querySelector(".tq-embed-text")!.children];
    expect([title.children.length, description.children.length, description.textContent]).toEqual([0, 0, "<b>bold</b>"]);
  });
});

describe("LinkImage", () => {
  it("loads nothing while remote content is off: no picture, the globe for an icon", async () => {
    await show(
      <>
        <LinkImage src="https://img.example.com/a.png" className="tq-embed-image" />
        <LinkImage src="https://img.example.com/i.png" className="tq-link-icon" />
      </>,
    );
    expect(host.querySelector("img")).toBeNull();
    expect(host.querySelector("svg.tq-link-icon[data-icon=globe]")).not.toBeNull();
  });

  it.each(["javascript:alert(1)", "data:image/png;base64,AAAA", "file:///etc/passwd", "/relative.png", ""])(
    "refuses %j even with remote content on",
    async (src) => {
      docActions.remoteImages(true);
      await show(<LinkImage src={src} className="tq-linkcard-image" />);
      expect(host.querySelector("img")).toBeNull();
    },
  );

  it("drops a picture that fails to load, and puts the globe in place of a failed icon; a new address tries again", async () => {
    docActions.remoteImages(true);
    const view = (a: string, b: string) => (
      <>
        <LinkImage src={a} className="tq-linkcard-image" />
        <LinkImage src={b} className="tq-link-icon" />
      </>
    );
    await show(view("https://x.example/a.png", "https://x.example/i.png"));
    const [picture, icon] = [...host.querySelectorAll("img")];
    await act(async () => {
      picture.dispatchEvent(new Event("error"));
      icon.dispatchEvent(new Event("error"));
    });
    expect(host.querySelector("img")).toBeNull();
    expect(host.querySelector("svg.tq-link-icon")).not.toBeNull();
    await show(view("https://x.example/b.png", "https://x.example/i.png"));
    expect([...host.querySelectorAll("img")].map((i) => i.getAttribute("src"))).toEqual(["https://x.example/b.png"]);
  });
});

describe("LinkHover", () => {
  const blocks = `
    <div class="tq-block"><p>See <a id="one" href="https://one.example/">one</a> and <a id="two" href="https://two.example/">two</a>.</p></div>
    <div class="tq-block"><p id="text">Plain text.</p></div>`;

  function Canvas() {
    const scroller = useRef<HTMLDivElement>(null);
    return (
      <>
        <div id="scroller" ref={scroller} dangerouslySetInnerHTML={{ __html: blocks }} />
        <LinkHover scroller={scroller} />
      </>
    );
  }

  const el = (id: string) => document.getElementById(id)!;
  const card = () => document.body.querySelector<HTMLElement>(".tq-linkcard");
  const fire = (target: Element, type: string, init: MouseEventInit = {}) =>
    act(() => {
      target.dispatchEvent(new MouseEvent(type, { bubbles: true, ...init }));
    });
  const wait = (ms: number) =>
    act(() => {
      vi.advanceTimersByTime(ms);
    });

  beforeEach(async () => {
    vi.useFakeTimers();
    docActions.remoteImages(true);
    known("https://one.example/", meta({ title: "One", description: null, image: null }));
    known("https://two.example/", "pending");
    await show(<Canvas />);
    el("one").getClientRects = () => [new DOMRect(100, 200, 40, 20)] as unknown as DOMRectList;
    el("one").getBoundingClientRect = () => new DOMRect(100, 200, 40, 20);
  });

  it("shows after 380 ms under the link, in a portal on the body, and hides 180 ms after the pointer leaves links", async () => {
    fire(el("one"), "mouseover", { clientY: 210 });
    wait(379);
    expect(card()).toBeNull();
    wait(1);
    await act(async () => undefined); // the cached lookup settles
    const shown = card()!;
    expect(shown.parentElement).toBe(document.body);
    expect(shown.style.left).toBe("100px");
    expect(shown.style.top).toBe("226px");
    expect(shown.querySelector("b")!.textContent).toBe("One");
    expect(shown.querySelector("p")).toBeNull();
    expect(shown.querySelector(".tq-linkcard-foot > span")!.textContent).toBe("https://one.example/");
    expect([...shown.querySelectorAll("button")].map((b) => [b.getAttribute("aria-label"), b.title])).toEqual([
      ["Copy link", "Copy link"],
      ["Open link", "Open link"],
    ]);

    fire(el("text"), "mouseover");
    wait(179);
    expect(card()).not.toBeNull();
    wait(1);
    expect(card()).toBeNull();
  });

  it("starts no lookup for a link only crossed", async () => {
    const fetchSpy = vi.fn(() => new Promise<Response>(() => undefined));
    vi.stubGlobal("fetch", fetchSpy);
    linkMetaCache.delete("https://two.example/");
    fire(el("two"), "mouseover");
    wait(200);
    fire(el("text"), "mouseover");
    wait(1000);
    expect(card()).toBeNull();
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  it("with remote content off shows the host and the address and looks nothing up", async () => {
    act(() => docActions.remoteImages(false));
    const fetchSpy = vi.fn(() => new Promise<Response>(() => undefined));
    vi.stubGlobal("fetch", fetchSpy);
    linkMetaCache.clear();
    fire(el("two"), "mouseover", { clientY: 210 });
    wait(380);
    await act(async () => undefined);
    const shown = card()!;
    expect(shown.querySelector(".tq-link-site")!.textContent).toBe("two.example");
    expect(shown.querySelector(".tq-linkcard-foot > span")!.textContent).toBe("https://two.example/");
    expect(shown.querySelectorAll("i.tq-skeleton, img")).toHaveLength(0);
    expect(fetchSpy).not.toHaveBeenCalled();
    expect(linkMetaCache.size).toBe(0);
  });

  it("keeps a card the pointer reaches and removes it at once when the pointer leaves it", async () => {
    fire(el("one"), "mouseover", { clientY: 210 });
    wait(380);
    const shown = card()!;
    // Out of the scroller into the card: a hide is pending, entering the card cancels it.
    fire(el("one"), "mouseout", { relatedTarget: shown });
    fire(shown, "mouseover", { relatedTarget: el("one") });
    wait(1000);
    expect(card()).toBe(shown);
    fire(shown, "mouseout", { relatedTarget: null });
    wait(0);
    expect(card()).toBeNull();
  });

  it.each(["mousedown", "scroll"])("%s on the scroller removes a pending or shown card at once", async (type) => {
    fire(el("one"), "mouseover", { clientY: 210 });
    wait(380);
    expect(card()).not.toBeNull();
    fire(el("scroller"), type);
    wait(0);
    expect(card()).toBeNull();
    fire(el("one"), "mouseover", { clientY: 210 });
    wait(200);
    fire(el("scroller"), type);
    wait(1000);
    expect(card()).toBeNull();
  });

  it("starts a fresh card for another link, pending with skeleton bars", async () => {
    fire(el("one"), "mouseover", { clientY: 210 });
    wait(380);
    const first = card();
    fire(el("two"), "mouseover");
    wait(380);
    const second = card()!;
    expect(second).not.toBe(first);
    expect(second.querySelectorAll("i.tq-skeleton")).toHaveLength(2);
    expect(second.querySelector(".tq-link-site")!.textContent).toBe("two.example");
  });

  it("copies the address with a toast either way, and opens it outside", async () => {
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    fire(el("one"), "mouseover", { clientY: 210 });
    wait(380);
    const [copy, openButton] = [...card()!.querySelectorAll("button")];
    await act(async () => copy.click());
    expect(writeText).toHaveBeenCalledWith("https://one.example/");
    expect(toastSnapshot().at(-1)).toMatchObject({ message: LINK_COPIED, tone: "ok" });
    writeText.mockRejectedValueOnce(new Error("denied"));
    await act(async () => copy.click());
    expect(toastSnapshot().at(-1)).toMatchObject({ message: LINK_NOT_COPIED, tone: "error" });
    act(() => openButton.click());
    expect(open).toHaveBeenCalledWith("https://one.example/", "_blank", "noopener,noreferrer");
  });

  it("removes its listeners and timer when unmounted", async () => {
    fire(el("one"), "mouseover", { clientY: 210 });
    const scroller = el("scroller");
    act(() => root.unmount());
    root = createRoot(host);
    wait(1000);
    scroller.dispatchEvent(new MouseEvent("mouseover", { bubbles: true }));
    expect(vi.getTimerCount()).toBe(0);
    expect(card()).toBeNull();
  });
});
