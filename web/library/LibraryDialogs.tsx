"use client";
// The library screens' one open dialog: rename, new or renamed folder,
// remove an entry, delete a folder. Every store change is reported only
// after it succeeded.
import { useEffect, useRef, useState, type FormEvent } from "react";
import { Button, Dialog, toast, toastError } from "@/ui";
import { createFolder, deleteFolder, removeEntry, renameEntry, renameFolder } from "@/core/library/store";
import type { LibraryEntry, LibraryFolder } from "@/core/library/types";

export type LibraryDialog =
  | { kind: "rename"; doc: LibraryEntry }
  | { kind: "remove"; doc: LibraryEntry }
  | { kind: "folder"; folder: LibraryFolder | null }
  | { kind: "remove-folder"; folder: LibraryFolder };

export function hasFileEntry(entry: LibraryEntry): boolean {
  return entry.path != null || entry.handle != null;
}

interface NameDialogProps {
  open: boolean;
  title: string;
  description?: string;
  initial: string;
  action: string;
  onClose: () => void;
  onSubmit: (name: string) => Promise<void> | void;
}

/** One text field labelled "Name"; the action stays disabled while it is blank. */
export function NameDialog({ open, title, description, initial, action, onClose, onSubmit }: NameDialogProps) {
  const [value, setValue] = useState(initial);
  const [busy, setBusy] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (open) {
      setValue(initial);
      // The dialog opens in an effect of its own; focus once it is shown.
      requestAnimationFrame(() => input.current?.focus());
    }
  }, [open, initial]);
  const blank = value.trim() === "";
  const submit = async (e?: FormEvent) => {
    e?.preventDefault();
    if (blank || busy) return;
    setBusy(true);
    try {
      await onSubmit(value.trim());
      onClose();
    } catch (error) {
      toastError(error);
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog
      open={open}
      onClose={onClose}
      title={title}
      description={description}
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={blank || busy} onClick={() => void submit()}>
            {action}
          </Button>
        </>
      }
    >
      <form onSubmit={(e) => void submit(e)}>
        <label className="tq-dash-field">
          <span className="section-label">Name</span>
          <input ref={input} type="text" className="tq-field" aria-label="Name" value={value} onChange={(e) => setValue(e.target.value)} data-autofocus="" />
        </label>
      </form>
    </Dialog>
  );
}

export interface ConfirmDialogProps {
  open: boolean;
  title: string;
  description: string;
  action: string;
  onClose: () => void;
  onConfirm: () => Promise<void>;
}

export function ConfirmDialog({ open, title, description, action, onClose, onConfirm }: ConfirmDialogProps) {
  const [busy, setBusy] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (open) requestAnimationFrame(() => button.current?.focus());
  }, [open]);
  const confirm = async () => {
    setBusy(true);
    try {
      await onConfirm();
      onClose();
    } catch (error) {
      toastError(error);
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog
      open={open}
      onClose={onClose}
      title={title}
      description={description}
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <button ref={button} type="button" className="tq-btn tq-btn-sm tq-dash-destructive" disabled={busy} onClick={() => void confirm()}>
            {action}
          </button>
        </>
      }
    />
  );
}

const GONE = "This document is no longer in the library.";

export interface LibraryDialogsProps {
  dialog: LibraryDialog | null;
  close: () => void;
  onFolderCreated?: (folder: LibraryFolder) => void;
}

export function LibraryDialogs({ dialog, close, onFolderCreated }: LibraryDialogsProps) {
  if (!dialog) return null;
  switch (dialog.kind) {
    case "rename": {
      const doc = dialog.doc;
      return (
        <NameDialog
          open
          title="Rename"
          description={hasFileEntry(doc) ? "This changes the name shown in your library. The file on disk keeps its name." : undefined}
          initial={doc.name}
          action="Rename"
          onClose={close}
          onSubmit={async (name) => {
            if (!(await renameEntry(doc.id, name))) toast(GONE, "error");
          }}
        />
      );
    }
    case "folder": {
      const folder = dialog.folder;
      return (
        <NameDialog
          open
          title={folder ? "Rename folder" : "New folder"}
          initial={folder ? folder.name : ""}
          action={folder ? "Rename" : "Create folder"}
          onClose={close}
          onSubmit={async (name) => {
            if (folder) {
              if (!(await renameFolder(folder.id, name))) toast("This folder no longer exists.", "error");
              return;
            }
            const created = await createFolder(name);
            onFolderCreated?.(created);
          }}
        />
      );
    }
    case "remove": {
      const doc = dialog.doc;
      const file = hasFileEntry(doc);
      return (
        <ConfirmDialog
          open
          title={file ? `Remove “${doc.name}” from the library?` : `Delete “${doc.name}”?`}
          description={
            file
              ? "The file stays where it is on your computer. Only the entry in this library goes."
              : "This document only exists in this library. Deleting it cannot be undone."
          }
          action={file ? "Remove" : "Delete"}
          onClose={close}
          onConfirm={() => removeEntry(doc.id)}
        />
      );
    }
    case "remove-folder": {
      const folder = dialog.folder;
      return (
        <ConfirmDialog
          open
          title={`Delete the folder “${folder.name}”?`}
          description="The documents inside are kept and move back to All documents."
          action="Delete folder"
          onClose={close}
          onConfirm={() => deleteFolder(folder.id)}
        />
      );
    }
  }
}
