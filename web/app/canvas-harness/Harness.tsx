"use client";

import { useCallback, useEffect, useMemo, useState } from "react";
import { parseDocument, type Block } from "@/render/blocks";
import { checkDocument } from "@/check/rules";
import { useSettings, updateSettings } from "@/render/reading";
import { docActions, getDocState, useDocState } from "@/shell/store";
import CanvasView from "@/editor/CanvasView";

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
}

declare global {
  interface Window {
    __canvasHarness?: HarnessApi;
  }
}

export default function Harness() {
  const source = useDocState((s) => s.source);
  const screen = useDocState((s) => s.screen);
  const settings = useSettings();
  const [ready, setReady] = useState(false);

  useEffect(() => {
    window.__canvasHarness = {
      load: (text) => docActions.create(text, "Harness"),
      source: () => getDocState().source,
      undoDepth: () => getDocState().past.length,
      readonly: (on) => updateSettings({ readonly: on }),
      focus: (line, edit) => docActions.focus(line, edit),
    };
    docActions.create(FIXTURE, "Harness");
    setReady(true);
  }, []);

  const parsed = useMemo(() => parseDocument(source, { reading: settings }), [source, settings]);
  const lint = useMemo(() => checkDocument(source), [source]);
  const render = useCallback((block: Block) => block.html, []);

  return (
    <main className="tq-app" data-ready={ready ? "true" : "false"}>
      {screen === "doc" ? <CanvasView parsed={parsed} lint={lint} render={render} /> : null}
    </main>
  );
}
