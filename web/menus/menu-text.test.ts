import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { LINUX_KEYS, LINUX_LABELS, MENU_SPEC } from "./menu-spec";
import { commandLines, extractTemplate, parseMenuText, walkMenu, type MenuNode } from "./menu-text";
import {
  chordKey,
  formatChord,
  keyHint,
  linuxOverrides,
  parseGlyphKeys,
  parseWordKeys,
  shortcutEntries,
} from "./shortcuts";

const menus = parseMenuText(MENU_SPEC);

function maxDepth(nodes: readonly MenuNode[], depth = 1): number {
  let d = depth;
  for (const n of nodes) if (n.kind === "submenu") d = Math.max(d, maxDepth(n.children, depth + 1));
  return d;
}

describe("shipped menu text", () => {
  it("is what the host reads from the source file", () => {
    const file = readFileSync(new URL("./menu-spec.ts", import.meta.url), "utf8");
    expect(extractTemplate(file, "MENU_SPEC")).toBe(MENU_SPEC);
    expect(extractTemplate(file, "LINUX_KEYS")).toBe(LINUX_KEYS);
    expect(extractTemplate(file, "LINUX_LABELS")).toBe(LINUX_LABELS);
  });

  it("renames on Linux exactly the commands whose label names the Mac's places", () => {
    const rows = LINUX_LABELS.split("\n").filter((l) => l.trim()).map((l) => l.split("|").map((f) => f.trim()));
    const byId = new Map(commandLines(menus).map((c) => [c.id, c.label]));
    for (const [id, label] of rows) {
      expect(byId.has(id), id).toBe(true);
      expect(label).not.toBe("");
    }
    const renamed = new Set(rows.map(([id]) => id));
    const foreign = [...byId].filter(([, label]) => /Finder/.test(label)).map(([id]) => id);
    expect(foreign.filter((id) => !renamed.has(id))).toEqual([]);
  });

  it("has the shipped shape", () => {
    const all = menus.flatMap((m) => [...walkMenu(m.children)]);
    const count = (k: MenuNode["kind"]) => all.filter((n) => n.kind === k).length;
    const cmds = commandLines(menus);
    expect(menus.map((m) => m.title)).toEqual([
      "Tolvane", "File", "Edit", "Paragraph", "Format", "View", "Themes", "Window", "Help",
    ]);
    expect(count("submenu")).toBe(19);
    expect(cmds).toHaveLength(201);
    expect(cmds.filter((c) => c.flag === "check")).toHaveLength(27);
    expect(cmds.filter((c) => c.flag === "native").map((c) => c.id)).toEqual(["fullscreen"]);
    expect(cmds.filter((c) => c.keys !== "")).toHaveLength(84);
    expect(count("system")).toBe(12);
    expect(count("quit") + count("recent") + count("system")).toBe(14);
    expect(count("separator")).toBe(46);
    expect(Math.max(...menus.map((m) => maxDepth(m.children)))).toBe(3);
    const app = menus[0].children;
    expect(app[app.length - 1]).toEqual({ kind: "quit", id: "quit", label: "Quit Tolvane", keys: "⌘Q" });
  });

  it("never repeats an id", () => {
    const ids = commandLines(menus).map((c) => c.id);
    expect(new Set(ids).size).toBe(ids.length);
    for (const id of ids) expect(id).toMatch(/^[a-z0-9]+(-[a-z0-9]+)*$/);
  });

  it("holds Open Recent as a marker, a separator and Clear Items", () => {
    const file = menus.find((m) => m.title === "File")!;
    const recent = file.children.find((n) => n.kind === "submenu" && n.title === "Open Recent");
    expect(recent).toEqual({
      kind: "submenu",
      title: "Open Recent",
      children: [
        { kind: "recent" },
        { kind: "separator" },
        { kind: "command", id: "clear-recent", label: "Clear Items", keys: "", flag: "plain" },
      ],
    });
  });
});

describe("menu grammar", () => {
  it.each([
    ["  @hide", { kind: "system", name: "hide" }],
    ["  @hidden", { kind: "separator" }],
    ["  @", { kind: "separator" }],
    ["  save | Save | ⌘S", { kind: "command", id: "save", label: "Save", keys: "⌘S", flag: "plain" }],
    ["  save | Save", { kind: "command", id: "save", label: "Save", keys: "", flag: "plain" }],
    ["  outline | Outline | ⌃⌘1 | check", { kind: "command", id: "outline", label: "Outline", keys: "⌃⌘1", flag: "check" }],
    ["  x | X | | native | extra", { kind: "command", id: "x", label: "X", keys: "", flag: "native" }],
    ["  | empty id", { kind: "command", id: "", label: "empty id", keys: "", flag: "plain" }],
  ])("reads %j", (line, node) => {
    expect(parseMenuText(`M\n${line}`)[0].children).toEqual([node]);
  });

  it("skips lines nested under an item and keeps depth-0 lines as titles", () => {
    const m = parseMenuText("a | b\n  save | Save\n    deeper | Skipped\n  next | Next\n@odd\n");
    expect(m.map((x) => x.title)).toEqual(["a | b", "@odd"]);
    expect(commandLines(m).map((c) => c.id)).toEqual(["save", "next"]);
  });

  it("gives an empty bar without the marker", () => {
    expect(parseMenuText(extractTemplate("const X = `A\n  b | B`", "MENU_SPEC"))).toEqual([]);
    expect(extractTemplate("MENU_SPEC = `A\n  b | B", "MENU_SPEC")).toBe("A\n  b | B");
  });
});

describe("shortcuts", () => {
  it.each(["linux", "mac"] as const)("never repeat on %s", (platform) => {
    const seen = new Map<string, string>();
    for (const e of shortcutEntries(platform)) {
      const k = chordKey(e.chord);
      expect(seen.get(k), `${e.id} and ${seen.get(k)} share ${k}`).toBeUndefined();
      seen.set(k, e.id);
    }
    expect(seen.size).toBeGreaterThanOrEqual(85); // 84 commands and Quit
  });

  it("overrides only ids that exist and always need Ctrl or a function key", () => {
    const ids = new Set(commandLines(menus).map((c) => c.id));
    for (const [id, chord] of linuxOverrides()) {
      expect(id.startsWith("@") ? ["@cut", "@copy", "@paste", "@select-all"] : [...ids]).toContain(id);
      expect(chord.mods.includes("Ctrl") || /^F\d+$/.test(chord.key)).toBe(true);
    }
  });

  it("never pairs Shift with a digit or punctuation on Linux, which GTK cannot match", () => {
    for (const e of shortcutEntries("linux")) {
      if (e.chord.mods.includes("Shift")) expect(e.chord.key, e.id).toMatch(/^([A-Z]|F\d+|Up|Down|Left|Right)$/);
    }
  });

  it.each([
    ["⌥⇧⌘S", { mods: ["Alt", "Shift", "Cmd"], key: "S" }],
    ["⌘,", { mods: ["Cmd"], key: "," }],
    ["⌃⇧Backquote", { mods: ["Ctrl", "Shift"], key: "Backquote" }],
    ["F8", { mods: [], key: "F8" }],
    ["", undefined],
  ])("reads glyph keys %j", (keys, chord) => expect(parseGlyphKeys(keys)).toEqual(chord));

  it.each([
    ["Ctrl+Alt+/", { mods: ["Ctrl", "Alt"], key: "/" }],
    ["Ctrl++", { mods: ["Ctrl"], key: "+" }],
    ["F11", { mods: [], key: "F11" }],
    ["Meta+X", undefined],
  ])("reads word keys %j", (keys, chord) => expect(parseWordKeys(keys)).toEqual(chord));

  it.each([
    ["save", "Ctrl+S", "⌘S"],
    ["save-as", "Shift+Ctrl+Alt+S", "⌥⇧⌘S"],
    ["outline", "Ctrl+Alt+1", "⌃⌘1"],
    ["export-pdf", "Shift+Ctrl+E", "⌃⌘P"],
    ["strike", "Ctrl+~", "⌃⇧`"],
    ["zoom-in", "Ctrl++", "⇧⌘="],
    ["redo", "Shift+Ctrl+Z", "⇧⌘Z"],
    ["clear-format", "Ctrl+\\", "⌘\\"],
    ["focus-mode", "F8", "F8"],
    ["fullscreen", "F11", "⌃⌘F"],
    ["quit", "Ctrl+Q", "⌘Q"],
    ["rename", "", ""],
  ])("hints %s as %s on Linux and %s on macOS", (id, linux, mac) => {
    expect(keyHint(id, "linux")).toBe(linux);
    expect(keyHint(id, "mac")).toBe(mac);
  });

  it("formats word chords for both platforms", () => {
    expect(formatChord({ mods: ["Cmd", "Shift"], key: "Z" }, "linux")).toBe("Shift+Ctrl+Z");
    expect(formatChord({ mods: ["Cmd", "Shift"], key: "Z" }, "mac")).toBe("⇧⌘Z");
  });
});
