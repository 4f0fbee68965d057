// Reads the menu text into a tree. Pure: the page derives its command ids and
// key hints from it; the host has its own reader of the same grammar.

export type MenuNode =
  | { kind: "separator" }
  | { kind: "quit"; id: "quit"; label: string; keys: string }
  | { kind: "recent" }
  | { kind: "system"; name: string }
  | { kind: "command"; id: string; label: string; keys: string; flag: "check" | "native" | "plain" }
  | { kind: "submenu"; title: string; children: MenuNode[] };

export interface TopMenu {
  title: string;
  children: MenuNode[];
}

interface Line {
  depth: number;
  text: string;
}

export const PRODUCT_NAME = "Tolvane";

export const SYSTEM_ITEMS = [
  "about",
  "services",
  "hide",
  "hide-others",
  "show-all",
  "cut",
  "copy",
  "paste",
  "select-all",
  "minimize",
  "zoom",
  "front",
] as const;

// The template text after `NAME = ` and a backquote, up to the next backquote
// (or the end); empty when the marker is missing. Mirrors the host's reading.
export function extractTemplate(file: string, name: string): string {
  const marker = `${name} = \``;
  const at = file.indexOf(marker);
  if (at < 0) return "";
  const start = at + marker.length;
  const end = file.indexOf("`", start);
  return end < 0 ? file.slice(start) : file.slice(start, end);
}

function readLines(text: string): Line[] {
  const out: Line[] = [];
  for (const raw of text.split("\n")) {
    const text = raw.trim();
    if (!text) continue;
    const lead = raw.length - raw.trimStart().length;
    out.push({ depth: Math.floor(lead / 2), text });
  }
  return out;
}

function buildLine(line: Line): MenuNode | null {
  const t = line.text;
  if (t === "---") return { kind: "separator" };
  if (t === "@quit") return { kind: "quit", id: "quit", label: `Quit ${PRODUCT_NAME}`, keys: "⌘Q" };
  if (t === "@recent") return { kind: "recent" };
  if (t.startsWith("@")) {
    const name = t.slice(1);
    return (SYSTEM_ITEMS as readonly string[]).includes(name)
      ? { kind: "system", name }
      : { kind: "separator" };
  }
  if (t.includes("|")) {
    const f = t.split("|").map((s) => s.trim());
    const flag = f[3] === "check" ? "check" : f[3] === "native" ? "native" : "plain";
    return { kind: "command", id: f[0] ?? "", label: f[1] ?? "", keys: f[2] ?? "", flag };
  }
  return null; // a submenu; the caller fills it
}

function buildRun(lines: Line[], from: number, to: number): MenuNode[] {
  const out: MenuNode[] = [];
  let i = from;
  while (i < to) {
    const line = lines[i];
    let end = i + 1;
    while (end < to && lines[end].depth > line.depth) end++;
    const node = buildLine(line);
    out.push(node ?? { kind: "submenu", title: line.text, children: buildRun(lines, i + 1, end) });
    i = end;
  }
  return out;
}

export function parseMenuText(text: string): TopMenu[] {
  const lines = readLines(text);
  const menus: TopMenu[] = [];
  let i = 0;
  while (i < lines.length) {
    // Lines before the first depth-0 line belong to no menu.
    if (lines[i].depth !== 0) {
      i++;
      continue;
    }
    let end = i + 1;
    while (end < lines.length && lines[end].depth !== 0) end++;
    menus.push({ title: lines[i].text, children: buildRun(lines, i + 1, end) });
    i = end;
  }
  return menus;
}

export function* walkMenu(nodes: readonly MenuNode[]): Generator<MenuNode> {
  for (const n of nodes) {
    yield n;
    if (n.kind === "submenu") yield* walkMenu(n.children);
  }
}

export type CommandNode = Extract<MenuNode, { kind: "command" }>;

/** Every command line of the text, top to bottom. */
export function commandLines(menus: readonly TopMenu[]): CommandNode[] {
  const out: CommandNode[] = [];
  for (const m of menus) for (const n of walkMenu(m.children)) if (n.kind === "command") out.push(n);
  return out;
}
