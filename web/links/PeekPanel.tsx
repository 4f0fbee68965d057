"use client";

// The link preview panel at the right edge of the document: history, the
// linked page itself (a native view in the desktop program, a frame or a
// preview card in a browser) and its grip.
import "./peek.css";
import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { desktopApi, type PeekRect } from "@/core/desktop-api";
import { isDesktop, openExternal } from "@/core/bridge";
import { icons, type IconName } from "@/ui/icons";
import { getDocState, useDocState } from "@/core/store";
import { Button, IconButton } from "@/ui";
import { useSettings } from "@/render/reading";
import { lookupLinkMeta, useLinkMeta } from "./link-meta";
import { copyLink } from "./LinkHover";
import { LinkImage } from "./LinkImage";
import { isLocalAddress } from "./local-address";
import { linkHost, type LinkMeta } from "./meta-parse";
import { gripWidth, readPeekWidth, setPeek, storePeekWidth, usePeek, type PeekState } from "./peek-state";

export const NOTE_UNREADABLE = "This page could not be read, so it can't be shown here.";
export const NOTE_INSECURE = "This page isn't served securely, so it can't be shown here.";
export const NOTE_NO_FRAMING = "This site doesn't allow being shown inside other apps.";

function Glyph({ name }: { name: IconName }) {
  const Icon = icons[name];
  return <Icon />;
}

function editingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLElement && target.isContentEditable) return true;
  return target.closest("input, textarea, select") !== null;
}

export function PeekPanel() {
  const peek = usePeek();
  const settings = useSettings();
  const [width, setWidth] = useState<number | null>(() => readPeekWidth());
  const [resizing, setResizing] = useState(false);
  const [allowed, setAllowed] = useState<string[]>([]);
  // Addresses of this computer or its network the reader chose to show.
  const [local, setLocal] = useState<string[]>([]);
  const [reloads, setReloads] = useState(0);
  const panel = useRef<HTMLElement>(null);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || e.defaultPrevented || !peek) return;
      const doc = getDocState();
      if (doc.side != null || doc.chapters || editingTarget(e.target)) return;
      setPeek(null);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [peek]);

  if (!peek) return null;
  const href = peek.pages[peek.at] ?? "";
  const wanted = settings.previews || allowed.includes(href);

  const onPointerDown = (e: ReactPointerEvent<HTMLDivElement>) => {
    e.preventDefault();
    e.currentTarget.setPointerCapture(e.pointerId);
    setResizing(true);
  };
  const onPointerMove = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (!e.currentTarget.hasPointerCapture(e.pointerId)) return;
    const container = panel.current?.parentElement?.getBoundingClientRect();
    setWidth(container ? gripWidth(container, e.clientX) : null);
  };
  const onLostCapture = () => {
    setResizing(false);
    if (width != null) storePeekWidth(width);
  };
  const reload = () => {
    if (wanted) void lookupLinkMeta(href, true);
    setReloads((n) => n + 1);
  };

  return (
    <aside
      ref={panel}
      className="tq-peek"
      aria-label="Link preview"
      data-resizing={resizing ? "" : undefined}
      style={width != null ? { width } : undefined}
    >
      <div
        className="tq-peek-grip"
        role="separator"
        aria-orientation="vertical"
        aria-label="Resize the preview"
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onLostPointerCapture={onLostCapture}
      />
      <div className="tq-peek-card" key={`${href}\n${reloads}`}>
        <PeekHead peek={peek} href={href} wanted={wanted} onReload={reload} />
        <div className="tq-peek-body">
          <PeekBodyFor
            href={href}
            wanted={wanted}
            onAllow={() => setAllowed((list) => [...list, href])}
            localAllowed={local.includes(href)}
            onAllowLocal={() => setLocal((list) => [...list, href])}
          />
        </div>
      </div>
    </aside>
  );
}

function PeekBodyFor(props: Omit<PeekBodyProps, "meta">) {
  const meta = useLinkMeta(props.wanted ? props.href : null);
  return <PeekBody {...props} meta={meta} />;
}

function PeekHead({ peek, href, wanted, onReload }: { peek: PeekState; href: string; wanted: boolean; onReload: () => void }) {
  const meta = useLinkMeta(wanted ? href : null);
  const pending = wanted && meta === undefined;
  const go = (at: number) => setPeek({ ...peek, at });
  return (
    <div className="tq-peek-head">
      <IconButton label="Back" disabled={peek.at <= 0} onClick={() => go(peek.at - 1)}>
        <Glyph name="chevron-left" />
      </IconButton>
      <IconButton label="Forward" disabled={peek.at >= peek.pages.length - 1} onClick={() => go(peek.at + 1)}>
        <Glyph name="chevron-right" />
      </IconButton>
      <LinkImage src={meta?.icon} className="tq-link-icon" />
      <div className="tq-peek-title">
        {pending ? <i className="tq-skeleton" /> : <b>{meta?.title || linkHost(href)}</b>}
        <span title={href}>{href}</span>
      </div>
      <IconButton label="Reload" onClick={onReload}>
        <Glyph name="refresh" />
      </IconButton>
      <IconButton label="Copy link" onClick={() => void copyLink(href)}>
        <Glyph name="copy" />
      </IconButton>
      <IconButton label="Open in browser" onClick={() => openExternal(href)}>
        <Glyph name="arrow-up-right" />
      </IconButton>
      <IconButton label="Close" onClick={() => setPeek(null)}>
        <Glyph name="x" />
      </IconButton>
    </div>
  );
}

export interface PeekBodyProps {
  href: string;
  wanted: boolean;
  meta: LinkMeta | null | undefined;
  onAllow: () => void;
  /** The reader chose to show this address although it is on this computer or its network. */
  localAllowed?: boolean;
  onAllowLocal?: () => void;
}

export function PeekBody({ href, wanted, meta, onAllow, localAllowed = false, onAllowLocal }: PeekBodyProps) {
  if (!wanted) {
    return (
      <div className="tq-peek-preview">
        <span className="tq-link-site">
          <Glyph name="globe" />
          <span>{linkHost(href)}</span>
        </span>
        <h2>Link previews are off</h2>
        <p>This address has not been looked up. Loading a preview sends it out to read the page.</p>
        <div className="tq-peek-actions">
          <Button size="lg" onClick={onAllow}>
            Load preview
          </Button>
          <Button size="lg" variant="secondary" onClick={() => openExternal(href)}>
            <Glyph name="arrow-up-right" />
            Open in browser
          </Button>
        </div>
      </div>
    );
  }
  if (isDesktop()) {
    // A page of this computer or its network can reach what the web cannot:
    // the preview shows it only when the reader says so here.
    if (isLocalAddress(href) && !localAllowed) {
      return (
        <div className="tq-peek-preview">
          <span className="tq-link-site">
            <Glyph name="globe" />
            <span>{linkHost(href)}</span>
          </span>
          <h2>This address is on this computer or your network</h2>
          <p>A page there can reach services that are not on the web. Show it only if you trust where the link came from.</p>
          <div className="tq-peek-actions">
            <Button size="lg" onClick={onAllowLocal} disabled={!onAllowLocal}>
              Show it anyway
            </Button>
            <Button size="lg" variant="secondary" onClick={() => openExternal(href)}>
              <Glyph name="arrow-up-right" />
              Open in browser
            </Button>
          </div>
        </div>
      );
    }
    return <NativePeek href={href} local={localAllowed} />;
  }
  if (meta === undefined) return <PeekWait />;
  if (meta === null) return <PeekPreview href={href} meta={null} note={NOTE_UNREADABLE} />;
  if (/^http:/i.test(meta.url) && typeof location !== "undefined" && location.protocol === "https:")
    return <PeekPreview href={href} meta={meta} note={NOTE_INSECURE} />;
  if (meta.framable) return <PeekFrame meta={meta} />;
  return <PeekPreview href={href} meta={meta} note={NOTE_NO_FRAMING} />;
}

export function PeekWait() {
  return (
    <div className="tq-peek-wait" role="status" aria-label="Loading the page">
      <i className="tq-skeleton" />
      <i className="tq-skeleton" />
      <i className="tq-skeleton" />
      <i className="tq-skeleton" />
    </div>
  );
}

export function PeekPreview({ href, meta, note }: { href: string; meta: LinkMeta | null; note: string }) {
  return (
    <div className="tq-peek-preview">
      <LinkImage src={meta?.image} className="tq-peek-image" />
      <span className="tq-link-site">
        <LinkImage src={meta?.icon} className="tq-link-icon" />
        <span>{meta?.site || linkHost(href)}</span>
      </span>
      <h2>{meta?.title || href}</h2>
      {meta?.description ? <p>{meta.description}</p> : null}
      <Button size="lg" className="tq-peek-open" onClick={() => openExternal(href)}>
        Open in browser
      </Button>
      <p className="tq-peek-note">
        <Glyph name="info" />
        {note}
      </p>
    </div>
  );
}

export function PeekFrame({ meta }: { meta: LinkMeta }) {
  const [loaded, setLoaded] = useState(false);
  return (
    <>
      <iframe
        src={meta.url}
        title={meta.title || meta.url}
        sandbox="allow-scripts allow-same-origin allow-popups allow-forms"
        referrerPolicy="no-referrer"
        onLoad={() => setLoaded(true)}
      />
      {loaded ? null : <PeekWait />}
    </>
  );
}

function rectOf(el: HTMLElement): PeekRect {
  const r = el.getBoundingClientRect();
  return { x: r.left, y: r.top, width: r.width, height: r.height };
}

/** Whether a dialog or a menu covers the page, where the native view would stand in front of it. */
function covered(): boolean {
  return document.querySelector("dialog[open], [role='menu']") !== null;
}

/** The placeholder the host lays its own web view over (desktop only). */
export function NativePeek({ href, local = false }: { href: string; local?: boolean }) {
  const holder = useRef<HTMLDivElement>(null);
  const inspector = useDocState((s) => s.inspector);
  const [cover, setCover] = useState(false);
  const hidden = inspector || cover;

  useEffect(() => {
    setCover(covered());
    const observer = new MutationObserver(() => setCover(covered()));
    observer.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ["open"] });
    return () => observer.disconnect();
  }, []);

  useEffect(() => {
    const el = holder.current;
    if (!el) return;
    void desktopApi.openPeek(href, rectOf(el), local).catch(() => undefined);
    return () => {
      void desktopApi.closePeek().catch(() => undefined);
    };
  }, [href, local]);

  const place = useCallback(() => {
    const el = holder.current;
    if (el) void desktopApi.placePeek(rectOf(el), !hidden).catch(() => undefined);
  }, [hidden]);

  useEffect(() => {
    const el = holder.current;
    if (!el) return;
    place();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(place);
    observer?.observe(el);
    const card = el.closest(".tq-peek-card");
    window.addEventListener("resize", place);
    card?.addEventListener("animationend", place);
    return () => {
      observer?.disconnect();
      window.removeEventListener("resize", place);
      card?.removeEventListener("animationend", place);
    };
  }, [place]);

  return <div ref={holder} className="tq-peek-native" />;
}
