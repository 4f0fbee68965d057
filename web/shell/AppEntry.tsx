"use client";

import { useEffect, useState } from "react";

// Placeholder entry of the editor page until the workspace lands: it proves
// the page boots on the app origin, in the desktop program and in a browser.
export default function AppEntry() {
  const [ready, setReady] = useState(false);
  useEffect(() => setReady(true), []);
  return (
    <main className="tq-app" data-ready={ready ? "true" : "false"}>
      <h1>Tolvane</h1>
    </main>
  );
}
