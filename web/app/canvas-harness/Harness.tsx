"use client";

import { useEffect, useState } from "react";
import { DocumentProvider } from "@/render/context";
import { updateSettings } from "@/render/reading";
import { parseDocument } from "@/render/blocks";
import { checkDocument } from "@/check/rules";
import BareEditor from "./BareEditor";
import { docActions, getDocState, useDocState } from "@/shell/store";
import { commitActiveEdit } from "@/shell/actions";
import Canvas from "@/editor/Canvas";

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
}

declare global {
  interface Window {
    __canvasHarness?: HarnessApi;
  }
}

export default function Harness() {
  const screen = useDocState((s) => s.screen);
  const [ready, setReady] = useState(false);
  const [bareText, setBareText] = useState<string | null>(null);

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
    };
    docActions.create(FIXTURE, "Harness");
    setReady(true);
  }, []);

  return (
    <main className="tq-app" data-ready={ready ? "true" : "false"}>
      {bareText !== null ? (
        <BareEditor text={bareText} />
      ) : (
        <DocumentProvider>{screen === "doc" ? <Canvas /> : null}</DocumentProvider>
      )}
    </main>
  );
}
