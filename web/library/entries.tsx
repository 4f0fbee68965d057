"use client";
// A library entry as a card (documents page) or a row (overview), and the
// small rendered first page a card shows.
import { useMemo, type MouseEvent } from "react";
import { parseDocument } from "@/render/blocks";
import { sanitizeHtml } from "@/render/sanitize";
import type { MediaPolicy } from "@/render/media";
import { openLibraryEntry } from "@/shell/actions";
import { icons } from "@/shell/icons";
import { openEntryMenu } from "./entry-menu";
import { relativeTime, rowDetail } from "./format";
import type { LibraryDialog } from "./LibraryDialogs";
import type { LibraryEntry, LibraryFolder } from "./types";

const THUMB_BLOCKS = 14;
const DROPPED = new Set(["frontmatter", "definitions", "footnotes"]);
const THUMB_POLICY: MediaPolicy = { remoteImages: false, resolveImage: () => null, tone: "light" };

/** The HTML of a preview's first blocks, sanitised, with diagrams as a code stub. */
export function thumbnailHtml(preview: string): string {
  return parseDocument(preview)
    .blocks.filter((b) => !DROPPED.has(b.kind))
    .slice(0, THUMB_BLOCKS)
    .map((b) => (b.kind === "diagram" ? '<pre class="md-code"><code>diagram</code></pre>' : sanitizeHtml(b.html, THUMB_POLICY)))
    .join("");
}

export function DocumentThumbnail({ preview }: { preview: string }) {
  const html = useMemo(() => thumbnailHtml(preview), [preview]);
  return (
    <div className="tq-thumb" aria-hidden="true">
      <div className="tq-thumb-page">
        <div className="tq-thumb-doc md-doc md-print" dangerouslySetInnerHTML={{ __html: html }} />
      </div>
    </div>
  );
}

interface EntryProps {
  entry: LibraryEntry;
  folders: readonly LibraryFolder[];
  setDialog: (dialog: LibraryDialog) => void;
}

function ActionsButton({ entry, folders, setDialog }: EntryProps) {
  const MoreIcon = icons.more;
  const onClick = (e: MouseEvent<HTMLButtonElement>) => {
    openEntryMenu(e.currentTarget, entry, folders, (d) => void openLibraryEntry(d), setDialog);
  };
  return (
    <button type="button" className="tq-btn tq-btn-ghost tq-btn-sm tq-btn-icon tq-entry-actions" aria-label={`Actions for ${entry.name}`} title={`Actions for ${entry.name}`} onClick={onClick}>
      <MoreIcon />
    </button>
  );
}

export function DocumentCard({ entry, folders, setDialog, inFolder }: EntryProps & { inFolder: boolean }) {
  const folder = inFolder || entry.folder == null ? null : folders.find((f) => f.id === entry.folder);
  return (
    <div className="tq-card" data-entry={entry.id}>
      <button type="button" className="tq-card-open" aria-label={`Open ${entry.name}`} onClick={() => void openLibraryEntry(entry)}>
        <DocumentThumbnail preview={entry.preview} />
        <span className="tq-card-name">{entry.name}</span>
        <span className="tq-card-meta type-small">
          {relativeTime(entry.updatedAt)}
          {folder && ` · ${folder.name}`}
        </span>
      </button>
      <ActionsButton entry={entry} folders={folders} setDialog={setDialog} />
    </div>
  );
}

export function DocumentRow({ entry, folders, setDialog, home }: EntryProps & { home?: string | null }) {
  const FileIcon = icons["file-text"];
  return (
    <div className="tq-entry-row" data-entry={entry.id}>
      <button type="button" className="tq-entry-open" aria-label={`Open ${entry.name}`} onClick={() => void openLibraryEntry(entry)}>
        <FileIcon />
        <span className="tq-entry-text">
          <span className="tq-entry-name">{entry.name}</span>
          <span className="tq-entry-detail type-small">{rowDetail(entry, home)}</span>
        </span>
        <span className="tq-entry-time type-small">{relativeTime(entry.updatedAt)}</span>
      </button>
      <ActionsButton entry={entry} folders={folders} setDialog={setDialog} />
    </div>
  );
}
