"use client";
// The library screen or the document screen with its layout. The document
// screen is a module of its own: the library shows first, and the document
// screen loads once that is painted (or at once when a document opens). A
// window made for a file shows nothing until that file's screen is ready.
import { useEffect, useLayoutEffect } from "react";
import { Dashboard } from "@/library/Dashboard";
import { installInspectorCommands } from "@/pdf/inspector/commands";
import "@/pdf/rich/commands";
import { afterFirstPaint } from "@/core/after-first-paint";
import { LIBRARY_SHOWN, markShown, onDocumentExpected, useFirstScreenHeld } from "./first-screen";
import { useLazyModule } from "@/core/lazy-module";
import { useDocState } from "@/core/store";
import { startPath } from "@/core/start-document";
import { startMark } from "@/core/start-marks";
import { documentScreen } from "./document-screen-module";
import { prefetchLibraryId } from "@/core/actions";
import { ContextMenuHost, ToastHost } from "@/ui";

startMark("tq-app-code");
installInspectorCommands();

// A window made for a file looks the file up in the library beside the rest
// of the page's start, not after it (its screen's code is already coming).
void startPath().then((path) => {
  if (typeof path === "string") prefetchLibraryId(path);
});

export function AppShell({ embedded = false }: { embedded?: boolean }) {
  const screen = useDocState((s) => s.screen);
  const held = useFirstScreenHeld();
  useEffect(() => afterFirstPaint(() => void documentScreen.load().catch(() => undefined)), []);
  // The file is still being read: its screen's code loads meanwhile.
  useEffect(() => onDocumentExpected(() => void documentScreen.load().catch(() => undefined)), []);
  const loaded = useLazyModule(documentScreen, screen === "doc");
  if (screen === "home") {
    if (embedded || held) return <div className="tq-app" data-embedded={embedded ? "" : undefined} />;
    return (
      <>
        <LibraryShown />
        <Dashboard />
        <ContextMenuHost />
        <ToastHost />
      </>
    );
  }
  if (!loaded) return <div className="tq-app" data-embedded={embedded ? "" : undefined} />;
  const DocumentScreen = loaded.default;
  return <DocumentScreen embedded={embedded} />;
}

function LibraryShown() {
  useLayoutEffect(() => markShown(LIBRARY_SHOWN), []);
  return null;
}
