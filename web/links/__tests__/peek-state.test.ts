// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { docActions, getDocState } from "@/core/store";
import { PEEK_LIMIT, getPeek, gripWidth, peekLink, readPeekWidth, setPeek, withPage } from "../peek-state";

const opened: string[] = [];
vi.mock("@/core/bridge", async (real) => ({
  ...(await real<typeof import("@/core/bridge")>()),
  openExternal: (url: string) => opened.push(url),
}));

afterEach(() => {
  setPeek(null);
  docActions.close();
  opened.length = 0;
});

describe("link preview history", () => {
  it("adds an address once, drops the forward entries after Back, keeps the last 20", () => {
    docActions.create("x", "Untitled", "doc-a");
    peekLink("https://a.example/");
    peekLink("https://a.example/");
    expect(getPeek()).toEqual({ doc: "doc-a", pages: ["https://a.example/"], at: 0 });
    peekLink("https://b.example/");
    setPeek({ ...getPeek()!, at: 0 });
    peekLink("https://c.example/");
    expect(getPeek()).toEqual({ doc: "doc-a", pages: ["https://a.example/", "https://c.example/"], at: 1 });
    for (let i = 0; i < PEEK_LIMIT; i++) peekLink(`https://p${i}.example/`);
    const state = getPeek()!;
    expect(state.pages.length).toBe(PEEK_LIMIT);
    expect(state.pages[0]).toBe("https://p0.example/");
    expect(state.at).toBe(PEEK_LIMIT - 1);
    // Another document starts its own history.
    expect(withPage(state, "doc-b", "https://z.example/")).toEqual({ doc: "doc-b", pages: ["https://z.example/"], at: 0 });
    expect(getDocState().id).toBe("doc-a");
  });

  it("sends modified clicks and addresses that are not web pages to the browser", () => {
    docActions.create("x", "Untitled", "doc-a");
    const cases: [string, Partial<MouseEvent>][] = [
      ["https://a.example/", { ctrlKey: true }],
      ["https://a.example/", { metaKey: true }],
      ["https://a.example/", { shiftKey: true }],
      ["mailto:ann@example.com", {}],
      ["ftp://files.example/", {}],
    ];
    for (const [url, mods] of cases)
      peekLink(url, { ctrlKey: false, metaKey: false, shiftKey: false, ...mods } as MouseEvent);
    expect(opened).toEqual(cases.map(([url]) => url));
    expect(getPeek()).toBeNull();
    peekLink("HTTPS://A.example/x");
    expect(getPeek()?.pages).toEqual(["HTTPS://A.example/x"]);
  });

  it("reads the stored width and limits the grip", () => {
    const store = (v: string | null | Error) => ({
      getItem: () => {
        if (v instanceof Error) throw v;
        return v;
      },
    });
    expect([store("512"), store(null), store("0"), store("wide"), store(new Error("denied"))].map((s) => readPeekWidth(s)))
      .toEqual([512, null, null, null, null]);
    // 700 px: the 420 px minimum wins over the 320 px left for the document.
    expect(gripWidth({ right: 700, width: 700 }, 100)).toBe(420);
    expect(gripWidth({ right: 1400, width: 1400 }, 0)).toBe(1080);
    expect(gripWidth({ right: 1400, width: 1400 }, 799.5)).toBe(601);
  });
});
