// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import mermaid from "mermaid";
import {
  DIAGRAM_JOB_LIMIT_MS,
  DIAGRAM_LOAD_LIMIT_MS,
  cachedDiagram,
  diagramConfig,
  diagramPalettes,
  diagramSource,
  diagramVersion,
  diagramsBusy,
  diagramsIdle,
  escapeDiagramLabel,
  flowchartToMermaid,
  queueDiagram,
  quotedLabelVariant,
  resetDiagrams,
  sequenceToMermaid,
  subscribeDiagrams,
  type DiagramConfig,
  type DiagramLibrary,
} from "@/render/diagrams";

describe("label escaping", () => {
  it.each([
    ["  a;b  ", "a#59;b"],
    ['say "hi"', "say #quot;hi#quot;"],
    // One pass: the ";" of "#35;" is not escaped again.
    ["#1", "#35;1"],
    ["a\\nb", "a<br/>b"],
  ])("%j → %j", (label, want) => {
    expect(escapeDiagramLabel(label)).toBe(want);
  });
});

const flowFixtures: Array<[string, string, string]> = [
  [
    "start, operation, end and a condition with yes/no",
    "st=>start: Start\nop=>operation: Do it\ne=>end: End\ncond=>condition: Sure?\n\nst->cond\ncond(yes)->op->e\ncond(no,right)->e",
    [
      "flowchart TD",
      'n_st(["Start"])',
      'n_op["Do it"]',
      'n_e(["End"])',
      'n_cond{"Sure?"}',
      "n_st --> n_cond",
      "n_cond -->|yes| n_op",
      "n_op --> n_e",
      "n_cond -->|no| n_e",
    ].join("\n  "),
  ],
  [
    "shapes, link targets, flags, odd names and undefined nodes",
    "sub=>subroutine: Call|past\nio=>inputoutput: Read;input:>http://x[blank]\np=>parallel\nodd.name=>weird: A \"q\"\nsub(right)->io->undefined-node->p\nodd.name->sub\nbad part -> io",
    [
      "flowchart TD",
      'n_sub[["Call"]]',
      'n_io[/"Read#59;input"/]',
      'n_p["p"]',
      'n_odd_name["A #quot;q#quot;"]',
      'n_undefined_node["undefined-node"]',
      "n_sub --> n_io",
      "n_io --> n_undefined_node",
      "n_undefined_node --> n_p",
      "n_odd_name --> n_sub",
    ].join("\n  "),
  ],
];

const sequenceFixtures: Array<[string, string, string]> = [
  [
    "dashed open arrow between two new participants",
    "Alice-->>Bob: later",
    ["sequenceDiagram", "participant a0 as Alice", "participant a1 as Bob", "a0--)a1: later"].join("\n  "),
  ],
  [
    "title, participants with aliases, all arrows and notes",
    [
      "Title: First",
      "title: Talk #1",
      "participant Alice Smith as A",
      "participant Bob",
      "A->Bob: hello",
      "Bob-->A: re; ok",
      "A->>Bob: async",
      "Bob-->>Carol:",
      "Note Right   of Carol: thinking",
      "note over A,Bob: both",
      "nonsense line",
    ].join("\n"),
    [
      "sequenceDiagram",
      "title Talk #35;1",
      "participant a0 as Alice Smith",
      "participant a1 as Bob",
      "participant a2 as Carol",
      "a0->>a1: hello",
      "a1-->>a0: re#59; ok",
      "a0-)a1: async",
      "a1--)a2:  ",
      "Note right of a2: thinking",
      "Note over a0,a1: both",
    ].join("\n  "),
  ],
];

describe("converters", () => {
  beforeEach(() => {
    mermaid.initialize({ startOnLoad: false, securityLevel: "strict" });
  });

  it.each(flowFixtures)("flowchart.js: %s", async (_name, input, want) => {
    const out = flowchartToMermaid(input);
    expect(out).toBe(want);
    await expect(mermaid.parse(out)).resolves.toBeTruthy();
  });

  it.each(sequenceFixtures)("js-sequence: %s", async (_name, input, want) => {
    const out = sequenceToMermaid(input);
    expect(out).toBe(want);
    await expect(mermaid.parse(out)).resolves.toBeTruthy();
  });

  it("maps fence languages to Mermaid text", () => {
    expect(diagramSource("mermaid", "graph TD\n")).toBe("graph TD\n");
    expect(diagramSource("flow", "a=>start: A")).toContain("flowchart TD");
    expect(diagramSource("flowchart", "")).toBe("flowchart TD");
    expect(diagramSource("sequence", "")).toBe("sequenceDiagram");
    expect(diagramSource("js", "x")).toBeNull();
  });
});

describe("quoted-label variant", () => {
  it("quotes bracket labels that hold brackets so the library accepts them", async () => {
    const source = "%% comment\nflowchart LR\n  A[Call f(x)] -->|on {ok}| B{is [it]?}\n  C[plain] --> D([stadium])";
    const variant = quotedLabelVariant(source);
    expect(variant).toBe('%% comment\nflowchart LR\n  A["Call f(x)"] -->|"on {ok}"| B{"is [it]?"}\n  C[plain] --> D([stadium])');
    await expect(mermaid.parse(source)).rejects.toThrow();
    await expect(mermaid.parse(variant as string)).resolves.toBeTruthy();
  });

  it.each([
    ["sequenceDiagram\n  A->>B: f(x)"],
    ["graph TD\n  A[plain] --> B"],
    ['graph TD\n  A["already (quoted)"]'],
  ])("has no variant for %j", (source) => {
    expect(quotedLabelVariant(source)).toBeNull();
  });
});

describe("library options", () => {
  it("maps the palette roles of each tone", () => {
    const dark = diagramConfig("dark");
    const light = diagramConfig("light");
    expect(dark.themeVariables).toMatchObject({
      darkMode: true,
      background: "#202020",
      primaryColor: "#2b2b2b",
      textColor: "#ededed",
      pie1: "#60a5fa",
      git7: "#fb7185",
      critBkgColor: "#fb7185",
      todayLineColor: "#fb923c",
      activeTaskBkgColor: "#22d3ee",
      taskTextColor: "#ffffff",
      pieOpacity: "1",
    });
    expect(light.themeVariables.darkMode).toBeUndefined();
    expect(light.themeVariables.noteBkgColor).toBe(diagramPalettes.light.note);
    expect(light).toMatchObject({ securityLevel: "sandbox", htmlLabels: false, theme: "base", startOnLoad: false });
    expect(light.secure).toEqual(expect.arrayContaining(["securityLevel", "themeCSS", "themeVariables", "htmlLabels", "fontFamily", "dompurifyConfig"]));
    expect(light.flowchart).toMatchObject({ htmlLabels: false, curve: "basis", wrappingWidth: 260 });
  });

  it("is accepted by the library", async () => {
    mermaid.initialize(diagramConfig("dark") as unknown as Parameters<typeof mermaid.initialize>[0]);
    await expect(mermaid.parse("pie\n  \"a\": 1")).resolves.toBeTruthy();
  });
});

// A library stand-in: records calls, draws "<svg>" + text, and can fail or hang.
function stubLibrary(behaviour: { fail?: (text: string) => boolean; hang?: (text: string) => boolean } = {}) {
  const calls: string[] = [];
  let pendingRender: Array<() => void> = [];
  const library: DiagramLibrary = {
    initialize: (config: DiagramConfig) => {
      calls.push(`init:${config.themeVariables.darkMode ? "dark" : "light"}`);
    },
    parse: async (text: string) => {
      if (behaviour.fail?.(text)) throw new Error("parse error");
      return true;
    },
    render: (id: string, text: string) => {
      calls.push(`render:${id}:${text}`);
      if (behaviour.hang?.(text)) return new Promise<{ svg: string }>((resolve) => pendingRender.push(() => resolve({ svg: "late" })));
      return Promise.resolve({ svg: `<svg>${text}</svg>` });
    },
  };
  return { library, calls, releaseHung: () => pendingRender.forEach((r) => r()), reset: () => (pendingRender = []) };
}

describe("drawing queue", () => {
  afterEach(() => {
    vi.useRealTimers();
    resetDiagrams();
  });

  it("draws jobs in order, once per tone, and tells listeners after each", async () => {
    const stub = stubLibrary();
    const loader = vi.fn(async () => stub.library);
    resetDiagrams(loader);
    const seen: number[] = [];
    subscribeDiagrams(() => seen.push(diagramVersion()));

    expect(diagramsBusy()).toBe(false);
    queueDiagram("graph A", "light");
    queueDiagram("graph A", "light"); // the same diagram in a second block
    queueDiagram("graph B", "light");
    queueDiagram("graph A", "dark");
    expect(diagramsBusy()).toBe(true);
    await diagramsIdle();

    expect(loader).toHaveBeenCalledTimes(1);
    expect(stub.calls).toEqual([
      "init:light", "render:mmd-1:graph A",
      "init:light", "render:mmd-2:graph B",
      "init:dark", "render:mmd-3:graph A",
    ]);
    expect(seen).toEqual([1, 2, 3]);
    expect(cachedDiagram("graph A", "light")).toBe("<svg>graph A</svg>");
    expect(cachedDiagram("graph A", "dark")).toBe("<svg>graph A</svg>");
    expect(cachedDiagram("graph C", "light")).toBeUndefined();
    expect(diagramsBusy()).toBe(false);

    // Switching back finds the drawing at once; nothing is drawn again.
    queueDiagram("graph A", "light");
    expect(diagramsBusy()).toBe(false);
    expect(stub.calls).toHaveLength(6);
  });

  it("does not draw a diagram twice when it is queued again while being drawn", async () => {
    const stub = stubLibrary();
    resetDiagrams(async () => stub.library);
    let requeued = false;
    subscribeDiagrams(() => undefined);
    const original = stub.library.render;
    stub.library.render = (id, text) => {
      if (!requeued) {
        requeued = true;
        queueDiagram(text, "light"); // a re-render of the block while it is being drawn
      }
      return original(id, text);
    };
    queueDiagram("graph A", "light");
    await diagramsIdle();
    expect(stub.calls.filter((c) => c.startsWith("render:"))).toEqual(["render:mmd-1:graph A"]);
    expect(diagramVersion()).toBe(1);
  });

  it("tries the quoted variant, stores failures and never retries them", async () => {
    const bad = "flowchart TD\n  A[f(x)] --> B";
    const stub = stubLibrary({ fail: (text) => text.includes("A[f(x)]") || text.includes("broken") });
    resetDiagrams(async () => stub.library);
    const scratch = document.createElement("div");
    scratch.id = "dmmd-3";
    document.body.append(scratch);

    queueDiagram(bad, "light");
    queueDiagram("broken", "light");
    await diagramsIdle();
    expect(cachedDiagram(bad, "light")).toBe('<svg>flowchart TD\n  A["f(x)"] --> B</svg>');
    expect(cachedDiagram("broken", "light")).toBeNull();
    // The failed attempt's scratch element is gone.
    expect(document.getElementById("dmmd-3")).toBeNull();

    queueDiagram("broken", "light");
    expect(diagramsBusy()).toBe(false);
  });

  it("ends a hung drawing as failed after the time limit and goes on", async () => {
    vi.useFakeTimers();
    const stub = stubLibrary({ hang: (text) => text === "hangs" });
    resetDiagrams(async () => stub.library);
    queueDiagram("hangs", "light");
    queueDiagram("fine", "light");
    const idle = diagramsIdle();
    let settled = false;
    void idle.then(() => (settled = true));

    await vi.advanceTimersByTimeAsync(DIAGRAM_JOB_LIMIT_MS - 1);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await idle;
    expect(cachedDiagram("hangs", "light")).toBeNull();
    expect(cachedDiagram("fine", "light")).toBe("<svg>fine</svg>");
    // A late answer of the hung drawing changes nothing.
    stub.releaseHung();
    await vi.advanceTimersByTimeAsync(0);
    expect(cachedDiagram("hangs", "light")).toBeNull();
    expect(diagramVersion()).toBe(2);
  });

  it("ends every job as failed when the library cannot be loaded", async () => {
    resetDiagrams(async () => {
      throw new Error("chunk failed");
    });
    queueDiagram("graph A", "light");
    queueDiagram("graph A", "dark");
    await diagramsIdle();
    expect(cachedDiagram("graph A", "light")).toBeNull();
    expect(cachedDiagram("graph A", "dark")).toBeNull();
    expect(diagramsBusy()).toBe(false);
  });

  it("ends the queue when loading the library never finishes", async () => {
    vi.useFakeTimers();
    resetDiagrams(() => new Promise<DiagramLibrary>(() => undefined));
    queueDiagram("graph A", "light");
    const idle = diagramsIdle();
    await vi.advanceTimersByTimeAsync(DIAGRAM_LOAD_LIMIT_MS);
    await idle;
    expect(cachedDiagram("graph A", "light")).toBeNull();
    expect(diagramsBusy()).toBe(false);
  });

  it("diagramsIdle resolves at once when nothing is busy, and after the last job otherwise", async () => {
    const stub = stubLibrary();
    resetDiagrams(async () => stub.library);
    await expect(diagramsIdle()).resolves.toBeUndefined();
    queueDiagram("one", "light");
    const idle = diagramsIdle();
    queueDiagram("two", "light"); // queued while the loop runs: same loop, same wait
    await idle;
    expect(cachedDiagram("two", "light")).toBe("<svg>two</svg>");
  });

  it("keeps drawing when a listener throws", async () => {
    const stub = stubLibrary();
    resetDiagrams(async () => stub.library);
    const unsubscribe = subscribeDiagrams(() => {
      throw new Error("listener bug");
    });
    queueDiagram("one", "light");
    queueDiagram("two", "light");
    await diagramsIdle();
    expect(diagramVersion()).toBe(2);
    unsubscribe();
  });
});

describe("with the real library", () => {
  afterEach(() => resetDiagrams());

  it("loads it on first use and ends every job, drawn or failed", async () => {
    resetDiagrams();
    queueDiagram("graph TD\n  A --> B", "light");
    queueDiagram("not a diagram at all", "light");
    await diagramsIdle();
    // jsdom cannot measure text, so a drawing may fail here; either way the job ends.
    const drawn = cachedDiagram("graph TD\n  A --> B", "light");
    expect(drawn === null || (typeof drawn === "string" && drawn.startsWith("<svg"))).toBe(true);
    expect(cachedDiagram("not a diagram at all", "light")).toBeNull();
    expect(diagramsBusy()).toBe(false);
  });
});
