"use client";
// One block of the canvas as rendered, and the link card a paragraph that
// is only a web address shows as.
import { memo, type ReactNode, type MouseEvent as ReactMouseEvent } from "react";
import type { Block } from "@/render/blocks";
import { bareUrl } from "./bare-url";
import { LinkEmbed } from "@/links/LinkEmbed";
import { pendingHeight } from "@/render/progressive";

/** A block's element as last rendered, with what it was made from. */
export interface BlockElement {
  html: string | null;
  linkCard: string | null;
  onClick: BlockViewProps["onClick"];
  element: ReactNode;
}

export function blockText(lines: readonly string[], block: Block): string {
  return lines.slice(block.start, block.end).join("\n");
}

// The address of a paragraph that is only a web address, else null; kept
// per block key (the key follows the block's text), so blocks that only
// moved are not looked at again.
const bareLinkBlocks = new Map<string, string | null>();

const BARE_LINK_MEMO = 50_000;

export function bareLinkOf(lines: readonly string[], block: Block): string | null {
  if (block.kind !== "paragraph") return null;
  let known = bareLinkBlocks.get(block.key);
  if (known === undefined) {
    known = bareUrl(blockText(lines, block));
    if (bareLinkBlocks.size >= BARE_LINK_MEMO) bareLinkBlocks.clear();
    bareLinkBlocks.set(block.key, known);
  }
  return known;
}

interface BlockViewProps {
  blockKey: string;
  kind: string;
  start: number;
  /** Null while the block waits for its turn to render. */
  html: string | null;
  /** Block kind and lines for the placeholder height. */
  lines: number;
  /** The address when the block is shown as a link card, else null. */
  linkCard: string | null;
  onClick: (event: ReactMouseEvent<HTMLDivElement>, key: string) => void;
}

/**
 * One rendered block. Memoised on plain values (a new parse makes new block
 * objects), so a commit re-renders only blocks whose text or place changed.
 */
export const BlockView = memo(function BlockView({ blockKey, kind, start, html, lines, linkCard, onClick }: BlockViewProps) {
  const handle = (event: ReactMouseEvent<HTMLDivElement>) => onClick(event, blockKey);
  if (linkCard !== null) {
    // Needs no rendered HTML. The card is a link (a click previews it); the
    // button and the rest of the element open the block's editor.
    return (
      <div className="tq-block" data-kind={kind} data-line={start} onClick={handle}>
        <p>
          <LinkEmbed href={linkCard} />
        </p>
        <button type="button" className="tq-embed-edit" aria-label="Edit link" title="Edit link">
          Edit link
        </button>
      </div>
    );
  }
  if (html === null) {
    return (
      <div
        className="tq-block"
        data-kind={kind}
        data-line={start}
        data-pending=""
        style={{ minHeight: pendingHeight({ kind: kind as Block["kind"], start: 0, end: lines }) }}
        onClick={handle}
      />
    );
  }
  return (
    <div
      className="tq-block"
      data-kind={kind}
      data-line={start}
      data-readonly={kind === "footnotes" ? "" : undefined}
      onClick={handle}
      dangerouslySetInnerHTML={{ __html: html }}
    />
  );
});
