"use client";
// The document screen's row: the view in the body with the chapters at the
// left edge and the document menu at the right, each opened by hover, by
// asking (commands, hints, right-click) or pinned on wide windows; then the
// link preview.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useSettings } from "@/render/reading";
import "./panels.css";
import { registerCommandHandler } from "../commands";
import { docActions, getDocState, useDocState } from "@/core/store";
import { openContextMenu, toast } from "@/ui";
import { ChapterRail, ChaptersPanel } from "./ChaptersPanel";
import { AppearancePanel } from "./AppearancePanel";
import { DocumentMenuPanel, PanelHeader } from "./DocumentMenuPanel";
import { documentMenuItems } from "./document-menu-items";
import { createEdgeHover, edgeView, isWide, type Edge } from "./edge-state";
import { LinksPanel } from "./LinksPanel";
import { peekSlot } from "@/core/peek-slot";
import { pointOnSelection } from "./selection-hit";

export const EDGE_TIP_KEY = "edge-tip";
export const EDGE_TIP =
  "Reach the left edge for chapters and the right edge for the menu. A right-click works too.";

/** Shows the edge tip once per storage; nothing when storage cannot be used. */
export function showEdgeTipOnce(): void {
  try {
    if (localStorage.getItem(EDGE_TIP_KEY) !== null) return;
    localStorage.setItem(EDGE_TIP_KEY, "1");
  } catch {
    return;
  }
  toast(EDGE_TIP);
}

// Presses here never close an asked-for panel, nor open the document menu.
const PANEL_PARTS = ".tq-edge, .tq-hint";
const OWN_CONTEXT_MENU = ".tq-edge, .cm-editor, a[href], img, input, textarea, select, [contenteditable]";

function closeAsked(): boolean {
  const { chapters, side } = getDocState();
  if (!chapters && side == null) return false;
  docActions.chapters(false);
  docActions.side(null);
  return true;
}

export function SplitLayout({ embedded = false, children }: { embedded?: boolean; children: ReactNode }) {
  const settings = useSettings();
  const view = useDocState((s) => s.view);
  const chaptersAsked = useDocState((s) => s.chapters);
  const side = useDocState((s) => s.side);
  const { Panel: PeekPanel, useOpen: usePeekOpen } = peekSlot();
  const peekOpen = usePeekOpen();
  const body = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(0);
  const [hover, setHover] = useState<Record<Edge, boolean>>({ left: false, right: false });

  // Width of the body.
  useEffect(() => {
    const el = body.current;
    if (!el) return;
    setWidth(el.getBoundingClientRect().width);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver((entries) => setWidth(entries[0].contentRect.width));
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  // Hover opening, only on devices whose pointer hovers.
  useEffect(() => {
    const el = body.current;
    if (!el || typeof window.matchMedia !== "function" || !window.matchMedia("(hover: hover)").matches) return;
    const edges = createEdgeHover((edge, open) => setHover((h) => ({ ...h, [edge]: open })));
    const onMove = (e: PointerEvent) => {
      if (e.buttons !== 0) return;
      const r = el.getBoundingClientRect();
      edges.move(e.clientX, r.left, r.right);
    };
    const onLeave = () => edges.leave();
    el.addEventListener("pointermove", onMove);
    el.addEventListener("pointerleave", onLeave);
    return () => {
      el.removeEventListener("pointermove", onMove);
      el.removeEventListener("pointerleave", onLeave);
      edges.dispose();
    };
  }, []);

  // Escape and presses outside close the asked-for panels; right-click opens the menu.
  useEffect(() => {
    const el = body.current;
    if (!el) return;
    const onKey = (e: KeyboardEvent) => {
      // The key is spent once it closed a panel: the link preview, say, stays open.
      if (e.key === "Escape" && !e.defaultPrevented && closeAsked()) e.preventDefault();
    };
    let swallowClick = false;
    const onPress = (e: PointerEvent) => {
      const target = e.target as Element | null;
      if (target?.closest(PANEL_PARTS)) return;
      if (!closeAsked() || e.button !== 0) return;
      e.preventDefault();
      e.stopPropagation();
      swallowClick = true;
    };
    const onClick = (e: MouseEvent) => {
      if (!swallowClick) return;
      swallowClick = false;
      e.preventDefault();
      e.stopPropagation();
    };
    const onContextMenu = (e: MouseEvent) => {
      const target = e.target as Element | null;
      if (e.defaultPrevented || target?.closest(OWN_CONTEXT_MENU)) return;
      // On selected text the selection's own menu stays; a selection elsewhere does not hold the menu back.
      if (pointOnSelection(window.getSelection(), e.clientX, e.clientY)) return;
      e.preventDefault();
      openContextMenu({ x: e.clientX, y: e.clientY }, "Document", documentMenuItems(embedded));
    };
    window.addEventListener("keydown", onKey);
    el.addEventListener("pointerdown", onPress, true);
    el.addEventListener("click", onClick, true);
    el.addEventListener("contextmenu", onContextMenu);
    return () => {
      window.removeEventListener("keydown", onKey);
      el.removeEventListener("pointerdown", onPress, true);
      el.removeEventListener("click", onClick, true);
      el.removeEventListener("contextmenu", onContextMenu);
    };
  }, [embedded]);

  // The menu bar's Outline item toggles the chapters panel.
  useEffect(
    () =>
      registerCommandHandler("outline", () => {
        docActions.chapters();
        return true;
      }),
    [],
  );

  useEffect(() => {
    if (!embedded) showEdgeTipOnce();
  }, [embedded]);

  const wide = width > 0 && isWide(width, settings.size, settings.measure);
  const edges = edgeView({
    wide,
    chaptersSetting: settings.chapters,
    menuSetting: settings.menu,
    chaptersAsked,
    sideAsked: side != null,
    hover,
    peekOpen,
  });
  const on = (flag: boolean) => (flag ? "" : undefined);
  const back = () => docActions.side(hover.right || edges.rightPinned ? null : "menu");

  return (
    <div className="tq-split">
      <div
        ref={body}
        className="tq-body"
        data-hints={on(settings.hints)}
        data-rails={on(edges.leftPinned || edges.rightPinned)}
      >
        {children}
        {!edges.leftOpen && view === "canvas" && <ChapterRail />}
        {!edges.rightOpen && !peekOpen && (
          <button type="button" className="tq-hint" data-edge="right" aria-label="Menu" onClick={() => docActions.side("menu")}>
            <span className="tq-hint-mark" />
            <span className="tq-hint-mark" />
            <span className="tq-hint-mark" />
          </button>
        )}
        <div className="tq-edge" data-edge="left" data-open={on(edges.leftOpen)} data-fixed={on(edges.leftPinned)}>
          <ChaptersPanel open={edges.leftOpen} />
        </div>
        <div className="tq-edge" data-edge="right" data-open={on(edges.rightOpen)} data-fixed={on(edges.rightPinned)}>
          <aside className="tq-panel" aria-label="Document menu">
            {side === "appearance" ? (
              <>
                <PanelHeader title="Appearance" onBack={back} />
                <AppearancePanel />
              </>
            ) : side === "sources" ? (
              <>
                <PanelHeader title="Links and footnotes" onBack={back} />
                <LinksPanel />
              </>
            ) : (
              <DocumentMenuPanel embedded={embedded} />
            )}
          </aside>
        </div>
      </div>
      <PeekPanel />
    </div>
  );
}
