"use client";

import "./links.css";
import { useEffect, useRef, useState, type CSSProperties, type RefObject } from "react";
import { createPortal } from "react-dom";
import { openExternal } from "@/core/bridge";
import { icons } from "@/ui/icons";
import { toast } from "@/core/toast";
import { useCardMeta } from "./link-meta";
import { LinkImage } from "./LinkImage";
import { HIDE_DELAY_MS, SHOW_DELAY_MS, hoverLinkAt, placeCard, type Box } from "./hover-place";
import { SiteLine } from "./SiteLine";

const CopyIcon = icons.copy;
const OpenIcon = icons["arrow-up-right"];

export const LINK_COPIED = "Link copied";
export const LINK_NOT_COPIED = "The link could not be copied.";

export async function copyLink(href: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(href);
    toast(LINK_COPIED);
  } catch {
    toast(LINK_NOT_COPIED, "error");
  }
}

interface LinkCardProps {
  href: string;
  style: CSSProperties;
  onEnter: () => void;
  onLeave: () => void;
}

function LinkCard({ href, style, onEnter, onLeave }: LinkCardProps) {
  const meta = useCardMeta(href);
  const pending = meta === undefined;
  return createPortal(
    <div className="tq-linkcard" style={style} onMouseEnter={onEnter} onMouseLeave={onLeave}>
      <LinkImage src={meta?.image} className="tq-linkcard-image" />
      <SiteLine href={href} meta={meta} />
      {pending ? (
        <>
          <i className="tq-skeleton" />
          <i className="tq-skeleton" />
        </>
      ) : (
        <>
          {meta?.title ? <b>{meta.title}</b> : null}
          {meta?.description ? <p>{meta.description}</p> : null}
        </>
      )}
      <div className="tq-linkcard-foot">
        <span>{href}</span>
        <button type="button" aria-label="Copy link" title="Copy link" onClick={() => void copyLink(href)}>
          <CopyIcon />
        </button>
        <button type="button" aria-label="Open link" title="Open link" onClick={() => openExternal(href)}>
          <OpenIcon />
        </button>
      </div>
    </div>,
    document.body,
  );
}

function box(r: DOMRect): Box {
  return { left: r.left, top: r.top, bottom: r.bottom };
}

/**
 * Watches the canvas's scrolling element and shows one hover card for the web
 * link the pointer rests on. Mount it while link previews are on, as a
 * sibling of the scrolling element rather than inside it: React passes the
 * card's events up its own tree, portal or not, and the canvas's click and
 * press handlers must not see clicks on the card's buttons.
 */
export function LinkHover({ scroller }: { scroller: RefObject<HTMLElement | null> }) {
  const [shown, setShown] = useState<{ href: string; style: CSSProperties } | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const cancel = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  const later = (ms: number, job: () => void) => {
    cancel();
    timer.current = setTimeout(() => {
      timer.current = null;
      job();
    }, ms);
  };
  const hide = (ms: number) => later(ms, () => setShown(null));

  // The handlers only touch the ref and the state setter, so the listeners are
  // installed once per scroller.
  const actions = useRef({ later, hide, cancel });
  actions.current = { later, hide, cancel };

  useEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const over = (event: MouseEvent) => {
      const anchor = hoverLinkAt(event.target);
      if (!anchor) {
        actions.current.hide(HIDE_DELAY_MS);
        return;
      }
      const place = placeCard(
        Array.from(anchor.getClientRects(), box),
        box(anchor.getBoundingClientRect()),
        event.clientY,
        window.innerWidth,
        window.innerHeight,
      );
      const href = anchor.href;
      actions.current.later(SHOW_DELAY_MS, () => setShown({ href, style: place }));
    };
    const out = (event: MouseEvent) => {
      const to = event.relatedTarget;
      if (!(to instanceof Node) || !el.contains(to)) actions.current.hide(HIDE_DELAY_MS);
    };
    const now = () => actions.current.hide(0);
    el.addEventListener("mouseover", over);
    el.addEventListener("mouseout", out);
    el.addEventListener("mousedown", now);
    el.addEventListener("scroll", now, { passive: true });
    return () => {
      el.removeEventListener("mouseover", over);
      el.removeEventListener("mouseout", out);
      el.removeEventListener("mousedown", now);
      el.removeEventListener("scroll", now);
      actions.current.cancel();
    };
  }, [scroller]);

  if (!shown) return null;
  return (
    <LinkCard
      key={shown.href}
      href={shown.href}
      style={shown.style}
      onEnter={() => actions.current.cancel()}
      onLeave={() => actions.current.hide(0)}
    />
  );
}
