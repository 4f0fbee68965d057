"use client";
// A library entry as a card (documents page) or a row (overview), and the
// small rendered first page a card shows.
import { useMemo, type MouseEvent } from "react";
import { openLibraryEntry } from "@/core/actions";
import { icons } from "@/ui/icons";
import { lazyModule, useLazyModule } from "@/core/lazy-module";
import { openEntryMenu } from "./entry-menu";
import { relativeTime, rowDetail } from "./format";
import type { LibraryDialog } from "./LibraryDialogs";
import type { LibraryEntry, LibraryFolder } from "@/core/library/types";

const thumbnails = lazyModule(() => import("./thumbnail"));

/** The card's page, empty until the renderer has loaded. */
function useThumbnailHtml(preview: string): string {
  const renderer = useLazyModule(thumbnails);
  return useMemo(() => renderer?.thumbnailHtml(preview) ?? "", [renderer, preview]);
}

export function DocumentThumbnail({ preview }: { preview: string }) {
  const html = useThumbnailHtml(preview);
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
