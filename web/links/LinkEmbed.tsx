"use client";

import "./links.css";
import { useCardMeta } from "./link-meta";
import { LinkImage } from "./LinkImage";
import { isHttpAddress } from "./meta-parse";
import { SiteLine } from "./SiteLine";

/** The wide card that stands for a paragraph holding nothing but a web address. */
export function LinkEmbed({ href }: { href: string }) {
  const meta = useCardMeta(href);
  const pending = meta === undefined;
  return (
    <a className="tq-embed" href={isHttpAddress(href) ? href : undefined} target="_blank" rel="noopener noreferrer">
      <span className="tq-embed-text">
        <SiteLine href={href} meta={meta} />
        {pending ? <i className="tq-skeleton" /> : <b>{meta?.title || href}</b>}
        {pending ? <i className="tq-skeleton" /> : <span>{meta?.description || href}</span>}
      </span>
      <LinkImage src={meta?.image} className="tq-embed-image" />
    </a>
  );
}
