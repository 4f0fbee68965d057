// Link metadata for the page: asks the host (desktop) or the site's own
// endpoint (browser) about an address, once per address for the page's life.
import { useEffect, useState } from "react";
import { desktopApi, isDesktop } from "@/core/bridge";
import { useDocState } from "@/core/store";
import { isFramable, parseLinkMeta, type LinkMeta } from "./meta-parse";

export type { LinkMeta } from "./meta-parse";

const WEB_ADDRESS = /^https?:\/\//i;

export const LINK_PREVIEW_ENDPOINT = "/api/link-preview?url=";

function isRecord(value: unknown): value is LinkMeta {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Looks an address up without caching; null for no metadata. */
export async function readLinkMeta(url: string): Promise<LinkMeta | null> {
  if (!WEB_ADDRESS.test(url)) return null;
  if (isDesktop()) {
    const page = await desktopApi.fetchPage(url);
    return { ...parseLinkMeta(page.html, page.url), framable: isFramable(page.frameOptions, page.policy) };
  }
  const response = await fetch(LINK_PREVIEW_ENDPOINT + encodeURIComponent(url));
  if (!response.ok) return null;
  const record: unknown = await response.json();
  // The endpoint's record is used as it comes; something that is not a
  // record at all is no metadata.
  return isRecord(record) ? record : null;
}

/** Every lookup of this page, by the address exactly as asked. Never emptied. */
export const linkMetaCache = new Map<string, Promise<LinkMeta | null>>();

/** The shared lookup of an address; `force` starts a fresh one (Reload). */
export function lookupLinkMeta(url: string, force = false): Promise<LinkMeta | null> {
  const known = linkMetaCache.get(url);
  if (known && !force) return known;
  const pending = readLinkMeta(url).catch(() => null);
  linkMetaCache.set(url, pending);
  return pending;
}

/** Undefined while the record for exactly this address is pending, then the record or null. */
export function useLinkMeta(url: string | null): LinkMeta | null | undefined {
  const [state, setState] = useState<{ href: string; meta: LinkMeta | null } | null>(null);
  useEffect(() => {
    if (url === null) return;
    let live = true;
    void lookupLinkMeta(url).then((meta) => {
      if (live) setState({ href: url, meta });
    });
    return () => {
      live = false;
    };
  }, [url]);
  return url !== null && state !== null && state.href === url ? state.meta : undefined;
}

/**
 * The record for a card shown in a document. Opening or hovering over a
 * document is no request for the linked page: while the document keeps
 * remote content off nothing is looked up and the answer is null, so the card
 * shows the host name and the address.
 */
export function useCardMeta(url: string): LinkMeta | null | undefined {
  const remote = useDocState((s) => s.remoteImages);
  const meta = useLinkMeta(remote ? url : null);
  return remote ? meta : null;
}
