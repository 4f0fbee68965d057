// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { HOST_IPC_NAME, type HostIpc } from "@/core/host-ipc";
import { linkMetaCache, lookupLinkMeta, readLinkMeta, useLinkMeta, type LinkMeta } from "../link-meta";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const record: LinkMeta = {
  url: "https://example.com/",
  title: "Example",
  description: null,
  image: null,
  site: "example.com",
  icon: "https://example.com/favicon.ico",
  framable: true,
};

function answer(status: number, body: string): Response {
  return new Response(body, { status, headers: { "content-type": "application/json" } });
}

function installHost(invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>): void {
  const host: HostIpc = {
    invoke: invoke as HostIpc["invoke"],
    listen: () => () => undefined,
    emit: async () => undefined,
    convertFileSrc: (p) => p,
  };
  (window as unknown as Record<string, unknown>)[HOST_IPC_NAME] = host;
}

const fetchMock = vi.fn<typeof fetch>();
beforeEach(() => {
  fetchMock.mockReset();
  vi.stubGlobal("fetch", fetchMock);
  linkMetaCache.clear();
});
afterEach(() => {
  vi.unstubAllGlobals();
  delete (window as unknown as Record<string, unknown>)[HOST_IPC_NAME];
});

describe("readLinkMeta in a browser", () => {
  it("asks the site's endpoint with the encoded address and takes its record", async () => {
    fetchMock.mockResolvedValue(answer(200, JSON.stringify(record)));
    await expect(readLinkMeta("https://example.com/a b?x=1&y=2#f")).resolves.toEqual(record);
    expect(fetchMock).toHaveBeenCalledWith("/api/link-preview?url=https%3A%2F%2Fexample.com%2Fa%20b%3Fx%3D1%26y%3D2%23f");
  });

  it("answers null without a request for other schemes, and for a status outside 2xx", async () => {
    await expect(readLinkMeta("mailto:a@example.com")).resolves.toBeNull();
    await expect(readLinkMeta("ftp://example.com/")).resolves.toBeNull();
    expect(fetchMock).not.toHaveBeenCalled();
    fetchMock.mockResolvedValue(answer(404, "{}"));
    await expect(readLinkMeta("HTTPS://example.com/")).resolves.toBeNull();
    fetchMock.mockResolvedValue(answer(200, "null"));
    await expect(readLinkMeta("https://example.com/")).resolves.toBeNull();
  });

  it("rejects on a network or JSON failure, which the shared lookup turns into null", async () => {
    fetchMock.mockRejectedValueOnce(new TypeError("offline"));
    await expect(readLinkMeta("https://example.com/")).rejects.toThrow("offline");
    fetchMock.mockResolvedValueOnce(answer(200, "<html>"));
    await expect(readLinkMeta("https://example.com/")).rejects.toThrow();
    fetchMock.mockRejectedValueOnce(new TypeError("offline"));
    await expect(lookupLinkMeta("https://example.com/")).resolves.toBeNull();
  });
});

describe("readLinkMeta on the desktop", () => {
  it("asks the host for the page and reads its head against the final address", async () => {
    const invoke = vi.fn(async () => ({
      url: "https://www.example.com/final",
      html: `<head><meta property="og:image" content="/i.png"><title>T</title></head>`,
      frameOptions: "SAMEORIGIN",
      policy: null,
    }));
    installHost(invoke);
    const meta = await readLinkMeta("http://example.com/start");
    expect(invoke).toHaveBeenCalledWith("fetch_page", { url: "http://example.com/start" });
    expect(fetchMock).not.toHaveBeenCalled();
    expect(meta).toEqual({
      url: "https://www.example.com/final",
      title: "T",
      description: null,
      image: "https://www.example.com/i.png",
      site: "example.com",
      icon: "https://www.example.com/favicon.ico",
      framable: false,
    });
    expect(Object.keys(meta!)).toEqual(["url", "title", "description", "image", "site", "icon", "framable"]);
  });

  it("rejects with the host's error, and an unreadable final address fails too; lookups store null", async () => {
    installHost(async () => {
      throw "Refused URL: https://example.com:8443/";
    });
    await expect(readLinkMeta("https://example.com:8443/")).rejects.toBe("Refused URL: https://example.com:8443/");
    installHost(async () => ({ url: "::", html: "", frameOptions: null, policy: null }));
    await expect(readLinkMeta("https://example.com/")).rejects.toThrow();
    await expect(lookupLinkMeta("https://example.com/")).resolves.toBeNull();
    expect(linkMetaCache.has("https://example.com/")).toBe(true);
  });
});

describe("lookupLinkMeta", () => {
  it("shares one request per address until forced, and a forced lookup replaces the entry", async () => {
    fetchMock.mockImplementation(async () => answer(200, JSON.stringify(record)));
    const first = lookupLinkMeta("https://example.com/");
    expect(lookupLinkMeta("https://example.com/")).toBe(first);
    await first;
    expect(fetchMock).toHaveBeenCalledTimes(1);
    lookupLinkMeta("https://example.com");
    expect(fetchMock).toHaveBeenCalledTimes(2); // the address exactly as asked is the key
    const forced = lookupLinkMeta("https://example.com/", true);
    expect(forced).not.toBe(first);
    expect(lookupLinkMeta("https://example.com/")).toBe(forced);
    expect(fetchMock).toHaveBeenCalledTimes(3);
  });
});

describe("useLinkMeta", () => {
  let host: HTMLDivElement;
  let root: Root;
  const seen: Array<LinkMeta | null | undefined> = [];
  function Probe({ url }: { url: string | null }) {
    const meta = useLinkMeta(url);
    seen.push(meta);
    return <span>{meta === undefined ? "pending" : meta === null ? "none" : meta.title}</span>;
  }
  beforeEach(() => {
    seen.length = 0;
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
  });
  afterEach(() => {
    act(() => root.unmount());
    host.remove();
  });

  it("is pending, then the record; switching addresses shows pending, never the old record", async () => {
    let release: (r: Response) => void = () => undefined;
    fetchMock.mockResolvedValueOnce(answer(200, JSON.stringify(record)));
    fetchMock.mockImplementationOnce(() => new Promise<Response>((resolve) => (release = resolve)));
    await act(async () => root.render(<Probe url="https://example.com/" />));
    expect(host.textContent).toBe("Example");
    expect(seen[0]).toBeUndefined();
    await act(async () => root.render(<Probe url="https://other.example/" />));
    expect(host.textContent).toBe("pending");
    await act(async () => release(answer(500, "")));
    expect(host.textContent).toBe("none");
  });

  it("looks nothing up for null", async () => {
    await act(async () => root.render(<Probe url={null} />));
    expect(host.textContent).toBe("pending");
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
