"use client";
// One call for Workspace: the menu bridge on the desktop, the page's own
// shortcuts in a browser, and the disk-change watcher while a document with
// an id is shown. Nothing of it runs in the embedded demo.
import { useEffect } from "react";
import { isDesktop } from "@/core/bridge";
import { installBrowserKeys } from "./commands";
import { watchDisk } from "./disk-watch";
import { startMenuBridge } from "./menu-sync";
import { useDocState } from "@/core/store";

export function useCommandWiring({ embedded = false }: { embedded?: boolean } = {}): void {
  const id = useDocState((s) => s.id);

  useEffect(() => {
    if (embedded) return;
    return isDesktop() ? startMenuBridge() : installBrowserKeys(window);
  }, [embedded]);

  useEffect(() => {
    if (embedded || !id) return;
    return watchDisk();
  }, [embedded, id]);
}
