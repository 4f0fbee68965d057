import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("@/check/repair", () => ({ repairDocument: (t: string) => t }));
vi.mock("@/render/reading", () => ({ getSettings: () => ({ lineEnding: "lf" }), remoteImagesDefault: () => false }));

import { HOST_IPC_NAME, type HostIpc } from "../host-ipc";
import {
  chooseFile, chooseSaveTarget, confirmDiscard, decodeText, desktopApi, exportFile, fileMtime, isDesktop,
  normalizePath, onFileDrop, openExternal, readPath, rereadFile, resolveImage, writeFile, baseName, menuStatePayload,
} from "../bridge";
import { docActions } from "../store";
import { frontMatterRoot, isSameOriginPath, resolveImageWith } from "../image-resolve";

interface FakeHost extends HostIpc {
  calls: Array<[string, Record<string, unknown> | undefined]>;
  emitted: Array<[string, unknown]>;
  handlers: Map<string, (payload: unknown) => void>;
}

function fakeHost(answers: Record<string, (args: Record<string, unknown> | undefined) => unknown> = {}): FakeHost {
  const host: FakeHost = {
    calls: [],
    emitted: [],
    handlers: new Map(),
    invoke: (async (command: string, args?: Record<string, unknown>) => {
      host.calls.push([command, args]);
      const answer = answers[command];
      if (!answer) return null;
      return answer(args);
    }) as HostIpc["invoke"],
    listen(event, handler) {
      host.handlers.set(event, handler);
      return () => host.handlers.delete(event);
    },
    async emit(event, payload) {
      host.emitted.push([event, payload]);
    },
    convertFileSrc: (path) => "tolvane-asset://localhost" + encodeURI(path),
  };
  return host;
}

function installDesktop(host: FakeHost): void {
  vi.stubGlobal("window", { [HOST_IPC_NAME]: host });
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe("pure helpers", () => {
  it.each([
    ["\uFEFFa\r\nb\nc", { text: "a\nb\nc", lineEnding: "crlf", bom: true }],
    ["a\rb\rc", { text: "a\nb\nc", lineEnding: null, bom: false }],
    ["no breaks", { text: "no breaks", lineEnding: null, bom: false }],
    ["a\nb\r\n", { text: "a\nb\n", lineEnding: "crlf", bom: false }],
    ["a\r\r\nb", { text: "a\n\nb", lineEnding: "crlf", bom: false }],
    ["\uFEFF\uFEFFx\n", { text: "\uFEFFx\n", lineEnding: "lf", bom: true }],
  ])("decodeText(%j)", (raw, expected) => {
    expect(decodeText(raw)).toMatchObject(expected);
  });

  it.each([
    ["/a/b/../c/./d", "/a/c/d"],
    ["a//b/", "/a/b"],
    ["/../../x", "/x"],
    ["", "/"],
  ])("normalizePath(%j) = %j", (input, out) => expect(normalizePath(input)).toBe(out));

  it("baseName takes the text after the last slash or backslash", () => {
    expect(baseName("/a/b/c.md")).toBe("c.md");
    expect(baseName("C:\\x\\y.md")).toBe("y.md");
    expect(baseName("plain")).toBe("plain");
  });

  it("menu-state payload: window pair first, then one on pair per id", () => {
    expect(menuStatePayload("main", ["theme-default", "toggle-source"])).toBe("window=main&on=theme-default&on=toggle-source");
    expect(menuStatePayload("doc-3", [])).toBe("window=doc-3");
    expect(menuStatePayload("a b&c", ["x=y"])).toBe("window=a+b%26c&on=x%3Dy");
  });

  it("front-matter root needs a closed front matter starting on line one", () => {
    expect(frontMatterRoot("---\ntitle: x\ntypora-root-url: 'assets' \n---\n")).toBe("assets");
    expect(frontMatterRoot('---\ntypora-root-url:\t"/abs"\n--- \nbody')).toBe("/abs");
    expect(frontMatterRoot("---\ntypora-root-url: assets\n")).toBe("");
    expect(frontMatterRoot("\n---\ntypora-root-url: assets\n---\n")).toBe("");
  });
});

describe("resolveImage", () => {
  const roots = ["/Users", "/home/u", "/tmp"];
  const ctx = (source = "") => ({
    desktop: true, source, roots, toAsset: (p: string) => "asset:" + p,
  });
  const doc = "/Users/x/doc/notes.md";

  it.each([
    ["./img/a.png", doc, "", "asset:/Users/x/doc/img/a.png"],
    ["../a.png", doc, "", "asset:/Users/x/a.png"],
    ["/img/a.png", doc, "", null], // outside the allowed roots
    ["/Users/x/img/a.png", doc, "", "asset:/Users/x/img/a.png"],
    ["/img/a.png", doc, "---\ntypora-root-url: assets\n---\n", "asset:/Users/x/doc/assets/img/a.png"],
    ["/img/a.png", doc, "---\ntypora-root-url: /home/u/pics\n---\n", "asset:/home/u/pics/img/a.png"],
    ["img/a%20b.png", doc, "", "asset:/Users/x/doc/img/a b.png"],
    ["img/a%zz.png", doc, "", "asset:/Users/x/doc/img/a%zz.png"],
    ["file:///tmp/a%20b.png", null, "", "asset:/tmp/a b.png"],
    ["FILE:///etc/passwd", null, "", null],
    ["../../../../etc/passwd", doc, "", null],
    ["img/a.png", null, "", null],
    ["https://example.com/a.png", doc, "", null],
    ["data:image/png;base64,AAAA", doc, "", null],
    ["", doc, "", null],
  ])("desktop %j in %j", (src, path, source, expected) => {
    expect(resolveImageWith(src, path, ctx(source))).toBe(expected);
  });

  it.each([
    ["/img/a.png", "/img/a.png"],
    ["//evil.example/x.png", null],
    ["/\\evil.example/x.png", null],
    ["/\t/evil.example/x.png", null],
    ["img/a.png", null],
    ["file:///tmp/a.png", null],
    ["https://example.com/a.png", null],
  ])("browser %j", (src, expected) => {
    expect(resolveImageWith(src, null, { desktop: false, source: "", roots: [], toAsset: (p) => p })).toBe(expected);
    expect(isSameOriginPath(src)).toBe(expected !== null);
  });

  it("the bridge uses the host's conversion and the home folder the host reports", async () => {
    const host = fakeHost({ "shell:path.resolve_directory": () => "/srv/people/u" });
    installDesktop(host);
    docActions.create("---\ntypora-root-url: /srv/people/u/pics\n---\n");
    // The first call asks for the home folder; until it answers, only the usual
    // Linux homes and the fixed roots serve.
    expect(resolveImage("/a.png", null)).toBeNull();
    await Promise.resolve();
    await Promise.resolve();
    expect(resolveImage("/a.png", null)).toBe("tolvane-asset://localhost/srv/people/u/pics/a.png");
    docActions.close();
    expect(resolveImage("a.png", "/home/other/d.md")).toBeNull();
    expect(resolveImage("a.png", "/srv/people/u/d.md")).toBe("tolvane-asset://localhost/srv/people/u/a.png");
  });
});

describe("desktop branch", () => {
  beforeEach(() => docActions.close());

  it("isDesktop follows the injected object on every call", () => {
    expect(isDesktop()).toBe(false);
    installDesktop(fakeHost());
    expect(isDesktop()).toBe(true);
    vi.unstubAllGlobals();
    expect(isDesktop()).toBe(false);
  });

  it("readPath decodes the host's text and keeps its mtime", async () => {
    const host = fakeHost({ read_file: () => ({ text: "\uFEFFa\r\nb", mtime: 42 }) });
    installDesktop(host);
    expect(await readPath("/home/u/n.md")).toEqual({
      name: "n.md", path: "/home/u/n.md", handle: null, mtime: 42, text: "a\nb", lineEnding: "crlf", bom: true,
      breaks: { usual: "\r\n", kinds: null },
    });
    expect(host.calls[0]).toEqual(["read_file", { path: "/home/u/n.md" }]);
  });

  it("host errors reach the caller as the plain error text", async () => {
    const host = fakeHost({ read_file: () => Promise.reject("No such file (os error 2)") });
    installDesktop(host);
    await expect(readPath("/x.md")).rejects.toBe("No such file (os error 2)");
    await expect(rereadFile({ name: "x.md", path: "/x.md", handle: null })).rejects.toBe("No such file (os error 2)");
  });

  it("chooseFile opens one Markdown file or answers null when cancelled", async () => {
    let answer: unknown = null;
    const host = fakeHost({ "shell:dialog.open": () => answer, read_file: () => ({ text: "x", mtime: 1 }) });
    installDesktop(host);
    expect(await chooseFile()).toBeNull();
    expect(host.calls[0][1]).toEqual({ multiple: false, filters: [{ name: "Markdown", extensions: ["md", "markdown", "mdown", "mkd", "mdx", "txt"] }] });
    answer = "/home/u/a.md";
    expect((await chooseFile())?.path).toBe("/home/u/a.md");
    answer = ["/home/u/b.md"];
    expect((await chooseFile())?.name).toBe("b.md");
  });

  it.each([
    ["notes", "notes.md"],
    ["notes.markdown", "notes.markdown"],
    ["notes.TXT", "notes.TXT"],
    ["report.v2", "report.v2.md"],
  ])("chooseSaveTarget offers %j as %j", async (suggested, offered) => {
    const host = fakeHost({ "shell:dialog.save": () => "/home/u/out/" + offered });
    installDesktop(host);
    expect(await chooseSaveTarget(suggested)).toEqual({ name: offered, path: "/home/u/out/" + offered, handle: null });
    expect(host.calls[0]).toEqual(["shell:dialog.save", { defaultPath: offered, filters: [{ name: "Markdown", extensions: ["md"] }] }]);
  });

  it("writeFile answers the host's mtime; exportFile sends bytes as a list of integers", async () => {
    const host = fakeHost({ write_file: () => 77, "shell:dialog.save": () => "/tmp/out.docx" });
    installDesktop(host);
    expect(await writeFile({ name: "a", path: "/tmp/a.md", handle: null }, "t\n")).toBe(77);
    expect(await exportFile("out.docx", new Uint8Array([0, 255, 7]), "application/x", "docx")).toBe("/tmp/out.docx");
    expect(host.calls.at(-2)).toEqual(["shell:dialog.save", { defaultPath: "out.docx", filters: [{ name: "DOCX", extensions: ["docx"] }] }]);
    expect(host.calls.at(-1)).toEqual(["write_bytes", { path: "/tmp/out.docx", bytes: [0, 255, 7] }]);
    expect(await exportFile("o.html", "<p>", "text/html", "html", "/tmp/o.html")).toBe("/tmp/o.html");
    expect(host.calls.at(-1)).toEqual(["write_file", { path: "/tmp/o.html", text: "<p>" }]);
  });

  it("fileMtime answers null on any failure", async () => {
    installDesktop(fakeHost({ file_mtime: () => Promise.reject("gone") }));
    expect(await fileMtime({ name: "a", path: "/a", handle: null })).toBeNull();
    expect(await fileMtime({ name: "a", path: null, handle: null })).toBeNull();
  });

  it("confirmDiscard asks the message dialog and answers true only for Discard", async () => {
    let pressed = false;
    const host = fakeHost({ "shell:dialog.confirm": () => pressed });
    installDesktop(host);
    expect(await confirmDiscard("a.md")).toBe(false);
    expect(host.calls[0]).toEqual(["shell:dialog.confirm", {
      message: "“a.md” has changes that are not saved. Discard them?",
      title: "Unsaved changes", kind: "warning", okLabel: "Discard", cancelLabel: "Cancel",
    }]);
    pressed = true;
    expect(await confirmDiscard("a.md")).toBe(true);
  });

  it("openExternal hands only http, https and mailto addresses to the host", () => {
    const host = fakeHost();
    installDesktop(host);
    for (const url of ["https://a.example", "HTTP://b.example", "mailto:x@y.z", "javascript:alert(1)", "file:///etc/passwd", "tel:1"]) openExternal(url);
    expect(host.calls.map((c) => c[1]?.url)).toEqual(["https://a.example", "HTTP://b.example", "mailto:x@y.z"]);
  });

  it("a drop of three files reaches the callback once, with the first path", async () => {
    const host = fakeHost();
    installDesktop(host);
    const seen: string[] = [];
    const stop = await onFileDrop((p) => seen.push(p));
    host.handlers.get("window:file-drop")!({ paths: ["/a.md", "/b.md", "/c.md"] });
    host.handlers.get("window:file-drop")!({ paths: [] });
    host.handlers.get("window:file-drop")!(["/d.md"]);
    expect(seen).toEqual(["/a.md", "/d.md"]);
    stop();
    expect(host.handlers.has("window:file-drop")).toBe(false);
  });

  it("close requests: one question at a time; true destroys the window", async () => {
    const host = fakeHost();
    installDesktop(host);
    let release: (ok: boolean) => void = () => undefined;
    let asked = 0;
    await desktopApi.onCloseRequested(() => {
      asked++;
      return new Promise<boolean>((r) => (release = r));
    });
    const fire = host.handlers.get("window:close-requested")!;
    fire(null);
    await Promise.resolve();
    fire(null);
    expect(asked).toBe(1);
    release(false);
    await new Promise((r) => setTimeout(r, 0));
    expect(host.calls.some((c) => c[0] === "shell:window.destroy")).toBe(false);
    fire(null);
    await Promise.resolve();
    release(true);
    await new Promise((r) => setTimeout(r, 0));
    expect(asked).toBe(2);
    expect(host.calls.some((c) => c[0] === "shell:window.destroy")).toBe(true);
  });

  it("setMenuState emits the payload with this window's label", async () => {
    const host = fakeHost({ "shell:window.label": () => "doc-2" });
    installDesktop(host);
    await desktopApi.setMenuState(["theme-default"]);
    expect(host.emitted).toEqual([["menu-state", "window=doc-2&on=theme-default"]]);
  });
});

describe("browser branch without pickers", () => {
  it("chooseSaveTarget answers download and downloadBlob revokes its address after 1000 ms", async () => {
    vi.useFakeTimers();
    const clicked: string[] = [];
    const revoked: string[] = [];
    vi.stubGlobal("window", {});
    vi.stubGlobal("document", {
      createElement: () => ({ set href(v: string) { clicked.push(v); }, download: "", click() {} }),
    });
    vi.stubGlobal("URL", Object.assign(URL, {
      createObjectURL: () => "blob:1",
      revokeObjectURL: (u: string) => revoked.push(u),
    }));
    expect(await chooseSaveTarget("a")).toBe("download");
    expect(await exportFile("a.html", "<p>", "text/html", "html")).toBe("download");
    expect(clicked).toEqual(["blob:1"]);
    vi.advanceTimersByTime(999);
    expect(revoked).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(revoked).toEqual(["blob:1"]);
  });
});
