"use client";
// The library screen: the sidebar and the page the address fragment names.
import { useEffect, useState, type CSSProperties } from "react";
import { BrandLockup } from "@/ui/brand";
import { pasteAsNew } from "@/core/actions";
import { isDesktop } from "@/core/bridge";
import { Icon } from "@/ui/icons";
import { dragRegionProps, drawsDragStrip } from "@/core/window-drag";
import { siteConfig } from "@/core/site-config";
import { DocumentsPage, SEARCH_FIELD_ID } from "./DocumentsPage";
import { countLabel, formatNumber } from "./format";
import { keyHint, placeLabel } from "./keys";
import { LibraryDialogs, type LibraryDialog } from "./LibraryDialogs";
import { OverviewPage } from "./OverviewPage";
import { goToSection, leaveSettings, readLibraryRoute, useLibraryRoute, type LibrarySection } from "./route";
import { SettingsPage } from "./SettingsPage";
import { useLibrary } from "@/core/library/store";
import "./dashboard.css";

export const SIDE_WIDTH = "220px";
export const SEARCH_FOCUS_DELAY_MS = 50;

/** The documents page, then the search field once it is on screen. */
export function goToSearch(): void {
  goToSection("documents");
  window.setTimeout(() => document.getElementById(SEARCH_FIELD_ID)?.focus(), SEARCH_FOCUS_DELAY_MS);
}

/** True for targets whose own paste must win: fields and editable text. */
export function pastesItself(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return target.closest("input, textarea, [contenteditable=''], [contenteditable='true'], [contenteditable='plaintext-only']") != null;
}

export function DashboardSidebar({ onNavigate }: { onNavigate?: () => void }) {
  const route = useLibraryRoute();
  const library = useLibrary();
  const desktop = isDesktop();
  const [dialog, setDialog] = useState<LibraryDialog | null>(null);

  const go = (section: LibrarySection, folder: string | null = null) => {
    goToSection(section, folder);
    onNavigate?.();
  };
  const current = (section: LibrarySection, folder: string | null = null) =>
    route.section === section && (route.folder ?? null) === folder ? "page" : undefined;
  const count = (id: string) => library.docs.filter((d) => d.folder === id).length;
  // A fragment naming a folder that is gone shows all documents.
  const shownFolder = route.folder && library.folders.some((f) => f.id === route.folder) ? route.folder : null;
  const currentDocs = route.section === "documents" && shownFolder == null ? "page" : undefined;

  return (
    <div className="tq-side">
      <div className="tq-side-brand" data-desktop={desktop ? "" : undefined} {...dragRegionProps}>
        <button type="button" className="tq-side-home" aria-label={`${siteConfig.name}, overview`} onClick={() => go("overview")}>
          <BrandLockup tone="light" size={24} short />
        </button>
      </div>
      <button
        type="button"
        className="tq-side-item tq-side-search"
        onClick={() => {
          onNavigate?.();
          goToSearch();
        }}
      >
        <Icon name="search" />
        <span>Search</span>
        <kbd className="tq-side-hint">{keyHint("K")}</kbd>
      </button>
      <nav aria-label="Main" className="tq-side-nav">
        <button type="button" className="tq-side-item" aria-current={current("overview")} onClick={() => go("overview")}>
          <Icon name="layout-grid" />
          <span>Overview</span>
        </button>
        <button type="button" className="tq-side-item" aria-current={currentDocs} onClick={() => go("documents")}>
          <Icon name="file-text" />
          <span>Documents</span>
          {library.docs.length > 0 && <span className="tq-side-count num">{formatNumber(library.docs.length)}</span>}
        </button>
      </nav>
      <div className="tq-side-group">
        <div className="tq-side-label">
          <span>Folders</span>
          <button type="button" className="tq-side-add" aria-label="New folder" title="New folder" onClick={() => setDialog({ kind: "folder", folder: null })}>
            <Icon name="plus" />
          </button>
        </div>
        {library.folders.length === 0 ? (
          <p className="tq-side-note">Group documents by client or project.</p>
        ) : (
          library.folders.map((f) => (
            <button
              key={f.id}
              type="button"
              className="tq-side-item"
              aria-current={route.section === "documents" && shownFolder === f.id ? "page" : undefined}
              onClick={() => go("documents", f.id)}
            >
              <Icon name="folder" />
              <span className="tq-side-name">{f.name}</span>
              {count(f.id) > 0 && <span className="tq-side-count num">{formatNumber(count(f.id))}</span>}
            </button>
          ))
        )}
      </div>
      <button type="button" className="tq-side-item" aria-current={current("settings")} onClick={() => go("settings")}>
        <Icon name="settings" />
        <span>Settings</span>
      </button>
      <div className="tq-side-foot">
        <span className="type-small">
          {placeLabel(desktop)} · {countLabel(library.docs.length, "document", "documents")}
        </span>
        <button type="button" className="tq-side-paste" onClick={() => void pasteAsNew()}>
          <Icon name="clipboard-paste" />
          Paste
        </button>
      </div>
      <span data-slot="sidebar-glow" />
      <LibraryDialogs dialog={dialog} close={() => setDialog(null)} onFolderCreated={(f) => go("documents", f.id)} />
    </div>
  );
}

export function Dashboard() {
  const route = useLibraryRoute();
  const library = useLibrary();
  const desktop = isDesktop();
  const [sheet, setSheet] = useState(false);

  // ⌘K or Ctrl-K anywhere: the search.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if ((e.metaKey || e.ctrlKey) && !e.altKey && !e.shiftKey && e.key.toLowerCase() === "k") {
        e.preventDefault();
        setSheet(false);
        goToSearch();
      } else if (e.key === "Escape") {
        setSheet(false);
        // Escape leaves the Settings page, unless a dialog or menu open on it takes the key.
        const open = document.querySelector("dialog[open], [role='menu'], [role='dialog']");
        if (!e.defaultPrevented && !open && readLibraryRoute(window.location.hash).section === "settings") leaveSettings();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const knownFolder = route.folder && library.folders.some((f) => f.id === route.folder) ? route.folder : null;

  // A paste outside fields becomes a new document (in the folder shown).
  const folder = route.section === "documents" ? knownFolder : null;
  useEffect(() => {
    const onPaste = (e: ClipboardEvent) => {
      if (pastesItself(e.target)) return;
      const data = e.clipboardData;
      if (!data) return;
      e.preventDefault();
      void pasteAsNew({ html: data.getData("text/html") || null, text: data.getData("text/plain"), folder });
    };
    document.addEventListener("paste", onPaste);
    return () => document.removeEventListener("paste", onPaste);
  }, [folder]);

  let page;
  if (route.section === "overview") page = <OverviewPage />;
  else if (route.section === "documents") page = <DocumentsPage folderId={knownFolder} />;
  else page = <SettingsPage />;

  return (
    <div className="tq-dash" data-app-shell="" data-desktop={desktop ? "" : undefined} style={{ "--side-w": SIDE_WIDTH } as CSSProperties}>
      {desktop && drawsDragStrip() && <div className="tq-dash-drag" {...dragRegionProps} />}
      <aside className="tq-dash-side scroll-thin">
        <DashboardSidebar />
      </aside>
      <header className="tq-dash-top">
        <BrandLockup tone="light" size={24} short />
        <button type="button" className="tq-dash-menu" aria-label="Open navigation" onClick={() => setSheet(true)}>
          <Icon name="menu" />
        </button>
      </header>
      {sheet && (
        <div className="tq-dash-sheet" role="dialog" aria-modal="true" aria-label="Navigation">
          <button type="button" className="tq-dash-sheet-backdrop" aria-label="Close navigation" onClick={() => setSheet(false)} />
          <div className="tq-dash-sheet-panel">
            <button type="button" className="tq-dash-sheet-close" aria-label="Close navigation" onClick={() => setSheet(false)}>
              <Icon name="x" />
            </button>
            <DashboardSidebar onNavigate={() => setSheet(false)} />
          </div>
        </div>
      )}
      <div className="tq-dash-frame" data-slot="main-frame">
        <main id="main" className="tq-dash-main" key={`${route.section}/${knownFolder ?? ""}`}>
          {page}
        </main>
      </div>
      <span data-slot="corner" data-side="left" />
      <span data-slot="corner" data-side="right" />
    </div>
  );
}
