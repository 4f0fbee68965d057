// Test-only bundle for the canvas browser tests and the canvas benchmark: a
// bare canvas over a fixed document, mounted into the /app page with its
// scripts taken out (see e2e/harness/canvas.mjs), so nothing of it ships.
import { useEffect, useRef, useState } from "react";
import { createRoot } from "react-dom/client";
import { EditorState } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { markdown } from "@codemirror/lang-markdown";
import MarkdownIt from "markdown-it";
import { DocumentProvider, useDocument } from "@/core/render-context";
import { isPartial } from "@/render/incremental-parse";
import { isChecking } from "@/check/incremental-check";
import { updateSettings, useSettings, type ReadingSettings } from "@/render/reading";
import { runMenuCommand } from "@/shell/commands";
import FormatToolbar from "@/editor/format/FormatToolbar";
import { parseDocument, replaceLines } from "@/render/blocks";
import { checkDocument } from "@/check/rules";
import { docActions, getDocState, useDocState } from "@/core/store";
import { commitActiveEdit } from "@/core/actions";
import Canvas from "@/editor/Canvas";
import { ContextMenuHost } from "@/ui/context-menu-host";
import { ToastHost } from "@/ui/toast-host";

const FIXTURE = [
  "# Harness",
  "",
  "First paragraph   ",
  "",
  "Second paragraph",
  "with two lines.",
  "",
  "*  odd  marker",
  "*  list",
  "",
  "- plain",
  "- [ ] one",
  "- [x] two",
  "",
  "```js",
  "const x = 1;",
  "```",
  "",
  "Last paragraph.",
].join("\n");

interface HarnessApi {
  load(text: string): void;
  source(): string;
  undoDepth(): number;
  readonly(on: boolean): void;
  focus(line: number, edit: boolean): void;
  /** What every document command does first: write back the open block. */
  commitActive(): void;
  /** Milliseconds for one parse plus check of the current source. */
  parseAndCheck(): number;
  /** Shows a plain editor over `text` instead of the canvas (null: the canvas again). */
  bare(text: string | null): void;
  undo(): void;
  redo(): void;
  /** Replaces source line `line` by `text` as one store edit, the way a commit writes. */
  editLine(line: number, text: string): void;
  /** Milliseconds for a plain markdown-it render of `text` into the page until the next paint. */
  rawRender(text: string): Promise<number>;
  /** Changes reading settings (the toolbar, say). */
  settings(patch: Partial<ReadingSettings>): void;
  /** What a menu item of the desktop program sends. */
  menu(id: string): void;
  /** The line of the heading the reader is in, as the chapters panel reads it. */
  section(): number | null;
  /** Whether the whole text is repaired, parsed and checked (a long one takes a while). */
  settled(): boolean;
  /** Whether the whole text is repaired and parsed (the check may still run). */
  parsedWhole(): boolean;
  /** Whether the store holds only the repaired first stretch of a long text, the rest still being repaired. */
  repairing(): boolean;
}

const plainEngine = new MarkdownIt({ html: true, linkify: true });

function afterPaint(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
}

declare global {
  interface Window {
    __canvasHarness?: HarnessApi;
  }
}

/** A plain CodeMirror editor with nothing of ours around it: the benchmark's baseline. */
function BareEditor({ text }: { text: string }) {
  const host = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!host.current) return;
    const view = new EditorView({
      parent: host.current,
      state: EditorState.create({
        doc: text,
        extensions: [history(), markdown(), EditorView.lineWrapping, keymap.of([...defaultKeymap, ...historyKeymap])],
      }),
    });
    view.focus();
    return () => view.destroy();
  }, [text]);
  return <div ref={host} className="tq-bare-editor" />;
}

let settled = false;
let parsedWhole = false;

/** Reports whether the document's parse and check are whole. */
function SettledProbe() {
  const { parsed, lint } = useDocument();
  const repairing = useDocState((s) => s.repairing);
  parsedWhole = !isPartial(parsed) && !repairing;
  settled = parsedWhole && !isChecking(lint);
  return null;
}

function Harness() {
  const screen = useDocState((s) => s.screen);
  const [ready, setReady] = useState(false);
  const [bareText, setBareText] = useState<string | null>(null);
  const { toolbar } = useSettings();

  useEffect(() => {
    window.__canvasHarness = {
      load: (text) => docActions.create(text, "Harness"),
      source: () => getDocState().source,
      undoDepth: () => getDocState().past.length,
      readonly: (on) => updateSettings({ readonly: on }),
      focus: (line, edit) => docActions.focus(line, edit),
      commitActive: () => commitActiveEdit(),
      parseAndCheck: () => {
        const source = getDocState().source;
        const t0 = performance.now();
        parseDocument(source, {});
        checkDocument(source);
        return performance.now() - t0;
      },
      bare: (text) => setBareText(text),
      undo: () => void docActions.undo(),
      redo: () => void docActions.redo(),
      editLine: (line, text) => docActions.edit(replaceLines(getDocState().source, line, line + 1, text)),
      rawRender: async (text) => {
        const t0 = performance.now();
        const box = document.createElement("article");
        box.className = "md-doc";
        box.innerHTML = plainEngine.render(text);
        document.body.appendChild(box);
        await afterPaint();
        const ms = performance.now() - t0;
        box.remove();
        return ms;
      },
      settings: (patch) => updateSettings(patch),
      menu: (id) => runMenuCommand(id),
      section: () => getDocState().section,
      settled: () => settled,
      parsedWhole: () => parsedWhole,
      repairing: () => getDocState().repairing,
    };
    docActions.create(FIXTURE, "Harness");
    setReady(true);
  }, []);

  return (
    <main className="tq-app" data-ready={ready ? "true" : "false"}>
      {bareText !== null ? (
        <BareEditor text={bareText} />
      ) : (
        <DocumentProvider>
          <SettledProbe />
          {toolbar && <FormatToolbar />}
          {screen === "doc" ? <Canvas /> : null}
        </DocumentProvider>
      )}
      <ContextMenuHost />
      <ToastHost />
    </main>
  );
}

// The page's own markup is inert (its scripts were removed); start clean.
document.body.replaceChildren();
const host = document.createElement("div");
document.body.appendChild(host);
createRoot(host).render(<Harness />);
