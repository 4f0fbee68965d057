// Shortcuts of the menu commands, per platform, from the one menu text plus
// the Linux override table beside it. Key hints shown anywhere in the page come
// from here so the menu and the page never disagree.
import { LINUX_KEYS, MENU_SPEC } from "./menu-spec";
import { commandLines, parseMenuText, walkMenu, type TopMenu } from "./menu-text";

export type KeyPlatform = "mac" | "linux";
export type Modifier = "Ctrl" | "Alt" | "Shift" | "Cmd";

export interface KeyChord {
  mods: Modifier[]; // in the order written
  key: string; // the key name as written in the menu text ("S", ",", "Up", "Backquote")
}

const GLYPHS: Record<string, Modifier> = { "⌃": "Ctrl", "⌥": "Alt", "⇧": "Shift", "⌘": "Cmd" };

/** Reads a keys field of the menu text ("⌥⇧⌘S"); undefined for an empty field. */
export function parseGlyphKeys(keys: string): KeyChord | undefined {
  const mods: Modifier[] = [];
  let rest = keys.trim();
  while (rest && GLYPHS[rest[0]]) {
    mods.push(GLYPHS[rest[0]]);
    rest = rest.slice(1);
  }
  return rest ? { mods, key: rest } : undefined;
}

/** Reads a Linux override ("Ctrl+Alt+1", "Ctrl+Alt+/"). */
export function parseWordKeys(keys: string): KeyChord | undefined {
  const t = keys.trim();
  if (!t) return undefined;
  // The key itself may be "+" or "-": split off the last "+" that is not the key.
  const cut = t.endsWith("+") ? t.lastIndexOf("+", t.length - 2) : t.lastIndexOf("+");
  const key = cut < 0 ? t : t.slice(cut + 1);
  const mods = cut < 0 ? [] : t.slice(0, cut).split("+");
  for (const m of mods) if (m !== "Ctrl" && m !== "Alt" && m !== "Shift") return undefined;
  return { mods: mods as Modifier[], key };
}

/** The override table: id (or "@name" for system items) → Linux chord. */
export function linuxOverrides(text: string = LINUX_KEYS): Map<string, KeyChord> {
  const out = new Map<string, KeyChord>();
  for (const raw of text.split("\n")) {
    const line = raw.trim();
    if (!line) continue;
    const bar = line.indexOf("|");
    if (bar < 0) continue;
    const chord = parseWordKeys(line.slice(bar + 1));
    if (chord) out.set(line.slice(0, bar).trim(), chord);
  }
  return out;
}

/** ⌘ and ⌃ both become Ctrl on Linux; modifiers come out as Ctrl, Alt, Shift. */
export function toLinuxChord(chord: KeyChord): KeyChord {
  const has = (m: Modifier) => chord.mods.includes(m);
  const mods: Modifier[] = [];
  if (has("Ctrl") || has("Cmd")) mods.push("Ctrl");
  if (has("Alt")) mods.push("Alt");
  if (has("Shift")) mods.push("Shift");
  return { mods, key: chord.key };
}

export interface ShortcutEntry {
  id: string; // command id, "quit", or "@name" for a system item
  chord: KeyChord;
}

/** Every shortcut of the menu as the given platform binds it. */
export function shortcutEntries(
  platform: KeyPlatform,
  menus: readonly TopMenu[] = parseMenuText(MENU_SPEC),
  overrides: Map<string, KeyChord> = linuxOverrides(),
): ShortcutEntry[] {
  const out: ShortcutEntry[] = [];
  const add = (id: string, keys: string) => {
    const own = platform === "linux" ? overrides.get(id) : undefined;
    const written = parseGlyphKeys(keys);
    const chord = own ?? (written && (platform === "linux" ? toLinuxChord(written) : written));
    if (chord) out.push({ id, chord });
  };
  for (const m of menus) {
    for (const n of walkMenu(m.children)) {
      if (n.kind === "command") add(n.id, n.keys);
      else if (n.kind === "quit") add("quit", n.keys);
      else if (n.kind === "system") add(`@${n.name}`, "");
    }
  }
  return out;
}

/** Canonical text of a chord, for comparing: modifiers sorted, key upper-cased. */
export function chordKey(chord: KeyChord): string {
  const order: Modifier[] = ["Ctrl", "Cmd", "Alt", "Shift"];
  const mods = [...new Set(chord.mods)].sort((a, b) => order.indexOf(a) - order.indexOf(b));
  return [...mods, chord.key.toUpperCase()].join("+");
}

const KEY_LABELS: Record<string, string> = { Backquote: "`", Backslash: "\\" };
const MAC_GLYPH: Record<Modifier, string> = { Ctrl: "⌃", Alt: "⌥", Shift: "⇧", Cmd: "⌘" };

/**
 * The hint users read: "Shift+Ctrl+S" on Linux (the order GTK's menus show),
 * "⇧⌘S" on macOS.
 */
export function formatChord(chord: KeyChord, platform: KeyPlatform): string {
  const key = KEY_LABELS[chord.key] ?? chord.key;
  if (platform === "mac") {
    const order: Modifier[] = ["Ctrl", "Alt", "Shift", "Cmd"];
    return order.filter((m) => chord.mods.includes(m)).map((m) => MAC_GLYPH[m]).join("") + key;
  }
  const mods = toLinuxChord(chord).mods;
  const order: Modifier[] = ["Shift", "Ctrl", "Alt"];
  return [...order.filter((m) => mods.includes(m)), key].join("+");
}

export function detectKeyPlatform(): KeyPlatform {
  if (typeof navigator === "undefined") return "linux";
  return /Mac|iPhone|iPad/.test(navigator.platform || navigator.userAgent) ? "mac" : "linux";
}

const hintCache = new Map<KeyPlatform, Map<string, string>>();

/** The key hint of a menu command id, or "" when it has no shortcut. */
export function keyHint(id: string, platform: KeyPlatform = detectKeyPlatform()): string {
  let table = hintCache.get(platform);
  if (!table) {
    table = new Map(shortcutEntries(platform).map((e) => [e.id, formatChord(e.chord, platform)]));
    hintCache.set(platform, table);
  }
  return table.get(id) ?? "";
}

/** The ids of the menu text, top to bottom. */
export function menuCommandIds(menus: readonly TopMenu[] = parseMenuText(MENU_SPEC)): string[] {
  return commandLines(menus).map((c) => c.id);
}
