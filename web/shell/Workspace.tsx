"use client";
// The editor application as one component: it boots the page (theme, host
// events, commands, disk watch, draft autosave, leave guard, file drops) and
// renders the app shell.
// First, so a window made for a file starts loading its screen at once.
import "./document-screen-module";
import { useEffect, useState } from "react";
import { AppShell } from "./AppShell";
import { bootSteps, startInitialDocument } from "./boot";
import { isDesktop } from "@/core/bridge";

export interface WorkspaceProps {
  /** Only the landing page's demo: no host, no theme, no library. */
  embedded?: boolean;
  /** A document to show at once. */
  initial?: { text: string; name: string };
}

export function Workspace({ embedded = false, initial }: WorkspaceProps) {
  const [client, setClient] = useState(false);
  useEffect(() => setClient(true), []);

  const text = initial?.text;
  const name = initial?.name;
  useEffect(
    () => startInitialDocument(text === undefined ? undefined : { text, name: name ?? "Untitled" }),
    [text, name],
  );

  useEffect(() => bootSteps({ embedded, desktop: isDesktop() }), [embedded]);

  if (!client) return <div className="tq-app" data-embedded={embedded ? "" : undefined} />;
  return <AppShell embedded={embedded} />;
}

export default Workspace;
