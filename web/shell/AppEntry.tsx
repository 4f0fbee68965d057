"use client";

import { useEffect, useState } from "react";
import { DocumentProvider } from "@/render/context";
import { useDocState } from "@/shell/store";
import Canvas from "@/editor/Canvas";

// Placeholder entry of the editor page until the workspace lands: it proves
// the page boots on the app origin, in the desktop program and in a browser,
// and shows the canvas once a document is open.
export default function AppEntry() {
  const [ready, setReady] = useState(false);
  const screen = useDocState((s) => s.screen);
  useEffect(() => setReady(true), []);
  return (
    <main className="tq-app" data-ready={ready ? "true" : "false"}>
      {screen === "doc" ? (
        <DocumentProvider>
          <Canvas />
        </DocumentProvider>
      ) : (
        <h1>Tolvane</h1>
      )}
    </main>
  );
}
