"use client";
// The context menu of a library entry.
import { icons } from "@/ui/icons";
import { openContextMenu, toast, toastError, type MenuItem } from "@/ui";
import type { LibraryDialog } from "./LibraryDialogs";
import { hasFileEntry } from "./LibraryDialogs";
import { moveEntry } from "@/core/library/store";
import type { LibraryEntry, LibraryFolder } from "@/core/library/types";

const GONE = "This document is no longer in the library.";

async function move(entry: LibraryEntry, folder: LibraryFolder | null): Promise<void> {
  try {
    if (!(await moveEntry(entry.id, folder ? folder.id : null))) {
      toast(GONE, "error");
      return;
    }
    toast(folder ? `Moved to ${folder.name}` : "Moved out of the folder");
  } catch (error) {
    toastError(error);
  }
}

/** The entry menu's items, in order. */
export function entryMenuItems(
  entry: LibraryEntry,
  folders: readonly LibraryFolder[],
  open: (entry: LibraryEntry) => void,
  setDialog: (dialog: LibraryDialog) => void,
): MenuItem[] {
  const FileIcon = icons["file-text"];
  const PencilIcon = icons.pencil;
  const FolderIcon = icons.folder;
  const FolderInputIcon = icons["folder-input"];
  const FolderAddIcon = icons["folder-add"];
  const TrashIcon = icons.trash;
  const items: MenuItem[] = [
    { label: "Open", icon: <FileIcon />, onSelect: () => open(entry) },
    { label: "Rename…", icon: <PencilIcon />, onSelect: () => setDialog({ kind: "rename", doc: entry }) },
    { type: "separator" },
    { type: "label", label: "Move to" },
  ];
  for (const folder of folders) {
    if (folder.id === entry.folder) continue;
    items.push({ label: folder.name, icon: <FolderIcon />, onSelect: () => void move(entry, folder) });
  }
  if (entry.folder != null) {
    items.push({ label: "No folder", icon: <FolderInputIcon />, onSelect: () => void move(entry, null) });
  }
  items.push({ label: "New folder…", icon: <FolderAddIcon />, onSelect: () => setDialog({ kind: "folder", folder: null }) });
  items.push({ type: "separator" });
  items.push({
    label: hasFileEntry(entry) ? "Remove from library" : "Delete",
    icon: <TrashIcon />,
    destructive: true,
    onSelect: () => setDialog({ kind: "remove", doc: entry }),
  });
  return items;
}

/** Opens the entry's menu under `anchor`, labelled with the entry's name. */
export function openEntryMenu(
  anchor: HTMLElement,
  entry: LibraryEntry,
  folders: readonly LibraryFolder[],
  open: (entry: LibraryEntry) => void,
  setDialog: (dialog: LibraryDialog) => void,
): void {
  openContextMenu({ anchor }, entry.name, entryMenuItems(entry, folders, open, setDialog));
}
