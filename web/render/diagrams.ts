// Diagram drawing: converters from the two older text syntaxes into Mermaid,
// the palettes and library options per tone, and the page's drawing queue.
//
// Drawing is slow and asynchronous, so rendering never waits for it: blocks
// show the Mermaid text until a drawing lands in the cache, and listeners are
// told after every finished job so they can render the block again.

import type { DiagramLibrary as LibraryOver, IsolatingLibrary } from "./diagram-frame";

export type DiagramTone = "light" | "dark";

export interface DiagramPalette {
  ground: string;
  node: string;
  ink: string;
  soft: string;
  border: string;
  edge: string;
  band: string;
  group: string;
  groupLine: string;
  note: string;
  noteInk: string;
  noteLine: string;
  series: readonly string[];
}

export const diagramPalettes: Readonly<Record<DiagramTone, DiagramPalette>> = Object.freeze({
  light: {
    ground: "#f7f7f7",
    node: "#ffffff",
    ink: "#101010",
    soft: "#4a4a4a",
    border: "#b5b5b5",
    edge: "#8a8a8a",
    band: "#ededed",
    group: "#fbfbfb",
    groupLine: "#d4d4d4",
    note: "#fff5bd",
    noteInk: "#332400",
    noteLine: "#e6d36a",
    series: ["#2563eb", "#0f7b5f", "#c2410c", "#0e7490", "#a21caf", "#8a6a00", "#536072", "#be123c"],
  },
  dark: {
    ground: "#202020",
    node: "#2b2b2b",
    ink: "#ededed",
    soft: "#b4b4b4",
    border: "#5a5a5a",
    edge: "#8f8f8f",
    band: "#333333",
    group: "#262626",
    groupLine: "#444444",
    note: "#35301f",
    noteInk: "#fff0a8",
    noteLine: "#6b5d1e",
    series: ["#60a5fa", "#34d399", "#fb923c", "#22d3ee", "#e879f9", "#facc15", "#cbd5e1", "#fb7185"],
  },
});

// ---------------------------------------------------------------------------
// Converters

const LABEL_ESCAPES: Record<string, string> = { "#": "#35;", ";": "#59;", '"': "#quot;" };

/**
 * Escapes a label for Mermaid. One pass over the three characters: replacing
 * them one after another would re-escape the ";" of "#35;".
 */
export function escapeDiagramLabel(label: string): string {
  return label.trim().replace(/\\n/g, "<br/>").replace(/[#;"]/g, (ch) => LABEL_ESCAPES[ch]);
}

const FLOW_SHAPES: Record<string, [string, string]> = {
  start: ["([", "])"],
  end: ["([", "])"],
  operation: ["[", "]"],
  parallel: ["[", "]"],
  subroutine: ["[[", "]]"],
  condition: ["{", "}"],
  inputoutput: ["[/", "/]"],
};

const FLOW_NODE_RE = /^([^=\s]+)=>(\w+)(?::(.*))?$/;
const FLOW_PART_RE = /^([^\s()]+)(?:\(([^)]*)\))?$/;
const FLOW_CONDITIONS = new Set(["yes", "no", "path1", "path2", "path3"]);

function flowId(name: string): string {
  return "n_" + name.replace(/[^\p{L}\p{N}_]/gu, "_");
}

/** flowchart.js text → Mermaid flowchart. */
export function flowchartToMermaid(text: string): string {
  const nodes: string[] = [];
  const edges: string[] = [];
  const defined = new Set<string>();
  const referenced: string[] = [];
  const reference = (name: string) => {
    if (!referenced.includes(name)) referenced.push(name);
  };

  for (const raw of text.split("\n")) {
    const line = raw.trim();
    const node = FLOW_NODE_RE.exec(line);
    if (node) {
      const [, name, type, given] = node;
      const [open, close] = FLOW_SHAPES[type.toLowerCase()] ?? ["[", "]"];
      const label = (given?.trim() || name).replace(/:>.*$/, "").replace(/\|[\w-]+$/, "");
      nodes.push(`${flowId(name)}${open}"${escapeDiagramLabel(label)}"${close}`);
      defined.add(name);
      continue;
    }
    if (!line.includes("->")) continue;
    const parts = line.split("->").map((part) => FLOW_PART_RE.exec(part.trim()));
    for (let i = 0; i + 1 < parts.length; i++) {
      const from = parts[i];
      const to = parts[i + 1];
      if (!from || !to) continue;
      const condition = (from[2] ?? "").split(",")[0].trim().toLowerCase();
      reference(from[1]);
      reference(to[1]);
      const label = FLOW_CONDITIONS.has(condition) ? `|${condition}|` : "";
      edges.push(`${flowId(from[1])} -->${label} ${flowId(to[1])}`);
    }
  }
  for (const name of referenced) {
    if (!defined.has(name)) nodes.push(`${flowId(name)}["${escapeDiagramLabel(name)}"]`);
  }
  return ["flowchart TD", ...nodes, ...edges].join("\n  ");
}

const SEQ_TITLE_RE = /^title\s*:(.*)$/i;
const SEQ_PARTICIPANT_RE = /^participant\s+(.+?)(?:\s+as\s+(\S+))?$/i;
const SEQ_NOTE_RE = /^note\s+(left\s+of|right\s+of|over)\s+([^:]+):(.*)$/i;
const SEQ_MESSAGE_RE = /^([^\-<>:,]+?)\s*(--?)(>>?)\s*([^\-<>:,]+?)\s*:(.*)$/;

/** js-sequence-diagrams text → Mermaid sequence diagram. */
export function sequenceToMermaid(text: string): string {
  const aliases = new Map<string, string>();
  const participants: string[] = [];
  const body: string[] = [];
  let title: string | null = null;

  const register = (key: string, label: string): string => {
    const name = key.trim();
    let alias = aliases.get(name);
    if (alias === undefined) {
      alias = `a${aliases.size}`;
      aliases.set(name, alias);
      participants.push(`participant ${alias} as ${escapeDiagramLabel(label)}`);
    }
    return alias;
  };
  const textPart = (value: string) => `: ${escapeDiagramLabel(value) || " "}`;

  for (const raw of text.split("\n")) {
    const line = raw.trim();
    let m: RegExpExecArray | null;
    if ((m = SEQ_TITLE_RE.exec(line))) {
      title = `title ${escapeDiagramLabel(m[1])}`;
    } else if ((m = SEQ_PARTICIPANT_RE.exec(line))) {
      register(m[2] ?? m[1], m[1]);
    } else if ((m = SEQ_NOTE_RE.exec(line))) {
      const position = m[1].toLowerCase().replace(/\s+/g, " ");
      const names = m[2].split(",").map((name) => register(name, name.trim()));
      body.push(`Note ${position} ${names.join(",")}${textPart(m[3])}`);
    } else if ((m = SEQ_MESSAGE_RE.exec(line))) {
      const from = register(m[1], m[1].trim());
      const to = register(m[4], m[4].trim());
      const arrow = (m[2] === "--" ? "--" : "-") + (m[3] === ">>" ? ")" : ">>");
      body.push(`${from}${arrow}${to}${textPart(m[5])}`);
    }
  }
  return ["sequenceDiagram", ...(title ? [title] : []), ...participants, ...body].join("\n  ");
}

export function randomMark(): string {
  const bytes = new Uint8Array(12);
  globalThis.crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

/**
 * Carried by the diagram elements the engine writes (`data-diagram`), so that
 * an element of the same class written into a document as raw HTML is told
 * apart and never starts a drawing. Made afresh for every page.
 */
export const diagramMark = randomMark();

/** Mermaid text for a fence language, or null when the language is not a diagram language. */
export function diagramSource(language: string, content: string): string | null {
  switch (language) {
    case "mermaid":
      return content;
    case "flow":
    case "flowchart":
      return flowchartToMermaid(content);
    case "sequence":
      return sequenceToMermaid(content);
    default:
      return null;
  }
}

// ---------------------------------------------------------------------------
// Quoted-label variant: the library reads "(" inside a bracket label as a
// shape, so a flowchart whose labels hold brackets gets a second try with
// those labels quoted.

const SPECIALS = /[(){}[\]]/;
const SQUARE_LABEL = /(?<=[\w-])\[([^[("/\\\]][^\]"]*)\]/g;
const BRACE_LABEL = /(?<=[\w-])\{([^{"}][^}"]*)\}/g;
const EDGE_LABEL = /\|([^"|][^|"]*)\|/g;

export function quotedLabelVariant(source: string): string | null {
  const lines = source.split("\n");
  const first = lines.find((line) => line.trim() !== "" && !line.trim().startsWith("%%"));
  if (!first || !/^\s*(?:flowchart|graph)\b/.test(first)) return null;
  const quote = (open: string, close: string) => (whole: string, label: string) =>
    SPECIALS.test(label) ? `${open}"${label}"${close}` : whole;
  const rewritten = lines.map((line) =>
    line
      .replace(SQUARE_LABEL, quote("[", "]"))
      .replace(BRACE_LABEL, quote("{", "}"))
      .replace(EDGE_LABEL, quote("|", "|")),
  );
  const result = rewritten.join("\n");
  return result === source ? null : result;
}

// ---------------------------------------------------------------------------
// Library options per tone

const FONT_FAMILY = '"Inter Variable", ui-sans-serif, system-ui, sans-serif';

const THEME_CSS =
  ".node rect.basic, .node rect.label-container:not([rx]) { rx: 8px; ry: 8px; } " +
  ".cluster rect { rx: 12px; ry: 12px; } .edgeLabel rect { opacity: 1; } " +
  ".edgeLabel, .label, .nodeLabel, .messageText, .noteText, .actor { font-weight: 450; } " +
  ".flowchart-link, .edgePath .path, .messageLine0, .messageLine1, .relation, .transition { stroke-width: 1.4px; }";

// Keys a diagram's own configuration (init directives, front matter) may not
// change: the library's defaults, and everything that reaches the drawing's
// styles or lets labels hold markup.
const LOCKED_KEYS = [
  "secure", "securityLevel", "startOnLoad", "maxTextSize", "suppressErrorRendering", "maxEdges",
  "theme", "themeVariables", "themeCSS", "fontFamily", "altFontFamily", "fontSize", "darkMode", "look",
  "htmlLabels", "dompurifyConfig", "arrowMarkerAbsolute", "legacyMathML", "forceLegacyMathML",
];

export interface DiagramConfig {
  startOnLoad: boolean;
  securityLevel: "sandbox";
  secure: string[];
  theme: "base";
  htmlLabels: boolean;
  fontFamily: string;
  flowchart: Record<string, unknown>;
  sequence: Record<string, unknown>;
  gantt: Record<string, unknown>;
  themeCSS: string;
  themeVariables: Record<string, string | boolean>;
}

function themeVariables(tone: DiagramTone): Record<string, string | boolean> {
  const p = diagramPalettes[tone];
  const vars: Record<string, string | boolean> = {};
  const assign = (value: string, names: string[]) => {
    for (const name of names) vars[name] = value;
  };
  if (tone === "dark") vars.darkMode = true;
  vars.fontFamily = FONT_FAMILY;
  vars.fontSize = "14px";
  assign(p.ground, ["background", "edgeLabelBackground", "pieStrokeColor"]);
  assign(p.node, ["primaryColor", "mainBkg", "actorBkg", "sequenceNumberColor"]);
  assign(p.ink, [
    "primaryTextColor", "secondaryTextColor", "tertiaryTextColor", "textColor", "nodeTextColor", "titleColor",
    "actorTextColor", "signalTextColor", "labelTextColor", "taskTextDarkColor", "taskTextOutsideColor",
    "pieTitleTextColor", "pieLegendTextColor",
  ]);
  assign(p.soft, ["loopTextColor"]);
  assign(p.border, [
    "primaryBorderColor", "secondaryBorderColor", "nodeBorder", "actorBorder", "labelBoxBorderColor",
    "activationBorderColor", "doneTaskBkgColor", "doneTaskBorderColor",
  ]);
  assign(p.edge, ["lineColor", "defaultLinkColor", "signalColor"]);
  assign(p.band, ["secondaryColor", "labelBoxBkgColor", "activationBkgColor", "sectionBkgColor", "sectionBkgColor2"]);
  assign(p.group, ["tertiaryColor", "clusterBkg", "altSectionBkgColor"]);
  assign(p.groupLine, ["tertiaryBorderColor", "clusterBorder", "actorLineColor", "gridColor", "pieOuterStrokeColor"]);
  assign(p.note, ["noteBkgColor"]);
  assign(p.noteInk, ["noteTextColor"]);
  assign(p.noteLine, ["noteBorderColor"]);
  assign(p.series[0], ["taskBkgColor", "taskBorderColor"]);
  assign(p.series[2], ["todayLineColor"]);
  assign(p.series[3], ["activeTaskBkgColor", "activeTaskBorderColor"]);
  assign(p.series[7], ["critBkgColor", "critBorderColor"]);
  p.series.forEach((colour, i) => {
    vars[`pie${i + 1}`] = colour;
    vars[`git${i}`] = colour;
  });
  vars.taskTextColor = "#ffffff";
  vars.pieSectionTextColor = "#ffffff";
  vars.pieOpacity = "1";
  return vars;
}

export function diagramConfig(tone: DiagramTone): DiagramConfig {
  return {
    startOnLoad: false,
    // Drawn in a frame of its own, off the page (see diagram-frame.ts).
    securityLevel: "sandbox",
    secure: [...LOCKED_KEYS],
    theme: "base",
    htmlLabels: false,
    fontFamily: FONT_FAMILY,
    flowchart: {
      htmlLabels: false,
      curve: "basis",
      padding: 14,
      nodeSpacing: 44,
      rankSpacing: 52,
      diagramPadding: 4,
      wrappingWidth: 260,
    },
    sequence: { diagramMarginX: 8, diagramMarginY: 8, actorMargin: 56, messageMargin: 40, mirrorActors: false },
    gantt: { leftPadding: 96, barHeight: 22, barGap: 6, topPadding: 44 },
    themeCSS: THEME_CSS,
    themeVariables: themeVariables(tone),
  };
}

// ---------------------------------------------------------------------------
// The queue

/** The part of the diagram library the queue uses. */
export type DiagramLibrary = LibraryOver<DiagramConfig>;

export type DiagramLibraryLoader = () => Promise<DiagramLibrary>;

/** How long the library may take to load before queued jobs end as failed. */
export const DIAGRAM_LOAD_LIMIT_MS = 30_000;
/** How long one drawing (every candidate together) may take before it ends as failed. */
export const DIAGRAM_JOB_LIMIT_MS = 15_000;

interface DiagramJob {
  code: string;
  tone: DiagramTone;
}

const defaultLoader: DiagramLibraryLoader = () =>
  Promise.all([import("mermaid"), import("./diagram-frame")]).then(([module, frame]) =>
    frame.isolatedLibrary(module.default as unknown as IsolatingLibrary<DiagramConfig>),
  );

let loader: DiagramLibraryLoader = defaultLoader;
let libraryLoad: Promise<DiagramLibrary> | null = null;
const cache = new Map<string, string | null>();
const queue = new Map<string, DiagramJob>();
const listeners = new Set<() => void>();
let idleWaiters: Array<() => void> = [];
let version = 0;
let running = false;
let drawingKey: string | null = null;
let idCounter = 0;

function diagramKey(source: string, tone: DiagramTone): string {
  return `${tone}\n${source}`;
}

/** SVG text, null when drawing failed, undefined when not drawn yet. */
export function cachedDiagram(source: string, tone: DiagramTone): string | null | undefined {
  const key = diagramKey(source, tone);
  return cache.has(key) ? cache.get(key) : undefined;
}

export function queueDiagram(source: string, tone: DiagramTone): void {
  const key = diagramKey(source, tone);
  // The job being drawn right now counts as queued, so it is not drawn twice.
  if (cache.has(key) || queue.has(key) || key === drawingKey) return;
  queue.set(key, { code: source, tone });
  void renderQueued();
}

export function diagramVersion(): number {
  return version;
}

export function subscribeDiagrams(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function diagramsBusy(): boolean {
  return running || queue.size > 0;
}

export function diagramsIdle(): Promise<void> {
  if (!diagramsBusy()) return Promise.resolve();
  return new Promise((resolve) => idleWaiters.push(resolve));
}

const TIMED_OUT = Symbol("timed out");

function withLimit<T>(work: Promise<T>, ms: number): Promise<T | typeof TIMED_OUT> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => resolve(TIMED_OUT), ms);
    work.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (error: unknown) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}

function removeScratch(id: string): void {
  if (typeof document === "undefined") return;
  for (const scratch of [id, `d${id}`, `i${id}`]) document.getElementById(scratch)?.remove();
}

async function renderDiagram(library: DiagramLibrary, code: string): Promise<string | null> {
  const variant = quotedLabelVariant(code);
  for (const candidate of variant === null ? [code] : [code, variant]) {
    idCounter += 1;
    const id = `mmd-${idCounter}`;
    try {
      await library.parse(candidate);
      const { svg } = await library.render(id, candidate);
      return svg;
    } catch {
      removeScratch(id);
    }
  }
  return null;
}

async function loadLibrary(): Promise<DiagramLibrary | null> {
  if (!libraryLoad) libraryLoad = loader();
  try {
    const library = await withLimit(libraryLoad, DIAGRAM_LOAD_LIMIT_MS);
    return library === TIMED_OUT ? null : library;
  } catch {
    return null;
  }
}

function finishJob(key: string, svg: string | null): void {
  cache.set(key, svg);
  drawingKey = null;
  version += 1;
  for (const listener of [...listeners]) {
    try {
      listener();
    } catch {
      // A failing listener must not stop the queue.
    }
  }
}

async function renderQueued(): Promise<void> {
  if (running) return;
  running = true;
  try {
    const library = await loadLibrary();
    while (queue.size > 0) {
      const [key, job] = queue.entries().next().value as [string, DiagramJob];
      queue.delete(key);
      drawingKey = key;
      let svg: string | null = null;
      if (library) {
        try {
          library.initialize(diagramConfig(job.tone));
          const result = await withLimit(renderDiagram(library, job.code), DIAGRAM_JOB_LIMIT_MS);
          svg = result === TIMED_OUT ? null : result;
        } catch {
          svg = null;
        }
      }
      finishJob(key, svg);
    }
  } finally {
    running = false;
    drawingKey = null;
    const waiters = idleWaiters;
    idleWaiters = [];
    for (const resolve of waiters) resolve();
  }
}

/** Replaces the library loader and forgets every drawing (tests and embedders). */
export function resetDiagrams(newLoader: DiagramLibraryLoader = defaultLoader): void {
  loader = newLoader;
  libraryLoad = null;
  cache.clear();
  queue.clear();
  listeners.clear();
  idleWaiters = [];
  version = 0;
  running = false;
  drawingKey = null;
  idCounter = 0;
}
