// Which links the links panel lists, and how it names their site.
import type { LinkEntry } from "@/render/blocks";

const LISTED = /^(https?:|mailto:)/i;

export function listedLinks(links: readonly LinkEntry[]): LinkEntry[] {
  return links.filter((l) => LISTED.test(l.href));
}

/** The host without a leading "www.", or the address itself when it does not parse. */
export function linkHost(href: string): string {
  try {
    const host = new URL(href).host;
    return host ? host.replace(/^www\./i, "") : href;
  } catch {
    return href;
  }
}
