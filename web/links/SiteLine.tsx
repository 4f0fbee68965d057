import { LinkImage } from "./LinkImage";
import { linkHost, type LinkMeta } from "./meta-parse";

/** The icon and name of a link's site; the host name until the record says more. */
export function SiteLine({ href, meta }: { href: string; meta: LinkMeta | null | undefined }) {
  return (
    <span className="tq-link-site">
      <LinkImage src={meta?.icon} className="tq-link-icon" />
      <span>{meta?.site || linkHost(href)}</span>
    </span>
  );
}
