// The user's file commands: open, new, paste as new, save, save as, back to
// the library, open a library entry, source view, undo and redo. Each one is
// asynchronous and ends every failure in a toast or a question.
import { docActions, fileRefOf, getDocState, hasFile, isDirty, settleRepair } from "./store";
import type { OpenedFile } from "./file-types";
import {
  chooseFile, chooseSaveTarget, confirmDiscard, desktopApi, downloadBlob, fileMtime, isDesktop, readPath,
  rereadFile, writeFile,
} from "./bridge";
import { getActiveEditCommit, setNextDocFolder } from "./action-slots";
import { clipboardToMarkdown } from "./clipboard-markdown";
import { bytesToSave } from "./save-bytes";
import { suggestFileNameFor } from "./file-name";
import { toast, toastError } from "./toast";
import { startMark } from "./start-marks";
import { findEntryByPath, getLibrarySnapshot, syncLibraryEntry, type LibraryEntry } from "@/core/library/store";

export { setActiveEditCommit, getActiveEditCommit, setNextDocFolder, getNextDocFolder } from "./action-slots";
export { clipboardToMarkdown } from "./clipboard-markdown";
export { markdownSignals } from "./markdown-signals";

export interface PasteInput {
  html?: string | null;
  text?: string;
  folder?: string | null;
}

/**
 * Writes the block open in an editor into the source before anything reads
 * it, and finishes the repair of a long text still going on.
 */
export function commitActiveEdit(): void {
  getActiveEditCommit()?.();
  settleRepair();
}

/** May the shown document be replaced or closed? Asks when unsaved changes would be lost. */
export async function confirmLeave(): Promise<boolean> {
  commitActiveEdit();
  const doc = getDocState();
  try {
    if (doc.screen === "doc" && !hasFile(doc) && doc.draftUnsaved) {
      // The library is a draft's only copy: try once more before asking.
      if (await syncLibraryEntry()) return true;
      return await confirmDiscard(getDocState().name);
    }
    if (isDirty(doc)) return await confirmDiscard(doc.name);
    // A draft whose write fails now is unsaved after all: ask rather than lose it.
    if (!(await syncLibraryEntry()) && isDirty(getDocState())) return await confirmDiscard(getDocState().name);
    return true;
  } catch (error) {
    toastError(error);
    return false;
  }
}

// A lookup started ahead for the file a window was made for (the database
// opens while the page's code still loads); taken by the first showing of it.
let lookedUp: { path: string; id: Promise<string | null> } | null = null;

/** Starts finding the library id of `path` now, for the showing that follows. */
export function prefetchLibraryId(path: string): void {
  const id = libraryIdOfPath(path);
  lookedUp = { path, id };
}

function takeLookedUp(path: string): Promise<string | null> | null {
  if (lookedUp?.path !== path) return null;
  const id = lookedUp.id;
  lookedUp = null;
  return id;
}

async function libraryIdOfPath(path: string): Promise<string | null> {
  const listed = getLibrarySnapshot().docs.find((entry) => entry.path === path);
  if (listed) return listed.id;
  // The snapshot may not have loaded yet (a window opened with a file);
  // the database itself knows.
  try {
    return (await findEntryByPath(path))?.id ?? null;
  } catch {
    return null;
  }
}

/** Said once when a file whose bytes are not all UTF-8 opens. */
export const notUtf8Message = (name: string) =>
  `“${name}” is not UTF-8 text. Lines you edit will be saved as UTF-8; every other line keeps its bytes.`;

/** Shows a file under its library id (the given one, the entry of its path, or a new one). */
export async function showFile(file: OpenedFile, id?: string): Promise<void> {
  const docId = id ?? (file.path != null ? await (takeLookedUp(file.path) ?? libraryIdOfPath(file.path)) : null);
  if (docId) docActions.open(file, docId);
  else docActions.open(file);
  startMark("tq-opened");
  // A warning, shown as long as errors are: the file will change where it is edited.
  if (file.lines && !file.encoding) toast(notUtf8Message(file.name), "error");
  await syncLibraryEntry();
}

/** Opens a path the host chose this window for, without a question. */
export async function openFilePath(path: string): Promise<void> {
  try {
    const file = await readPath(path);
    startMark("tq-read");
    await showFile(file);
  } catch (error) {
    toastError(error);
  }
}

export async function openFile(): Promise<void> {
  try {
    const file = await chooseFile();
    if (!file) return;
    if (isDesktop() && getDocState().screen === "doc" && file.path != null) {
      await desktopApi.openWindow(file.path, false);
      return;
    }
    if (await confirmLeave()) await showFile(file);
  } catch (error) {
    toastError(error);
  }
}

export async function newDocument(folder: string | null = null): Promise<void> {
  try {
    if (!(await confirmLeave())) return;
    docActions.create("");
    setNextDocFolder(folder);
  } catch (error) {
    toastError(error);
  }
}

function pasteHint(): string {
  const mac = typeof navigator !== "undefined" && /Mac|iPhone|iPad/.test(navigator.platform || navigator.userAgent);
  return `Press ${mac ? "⌘V" : "Ctrl+V"} to paste your document.`;
}

async function readClipboard(): Promise<{ html: string | null; text: string }> {
  const items = await navigator.clipboard.read();
  const htmlItem = items.find((item) => item.types.includes("text/html"));
  const textItem = items.find((item) => item.types.includes("text/plain"));
  const html = htmlItem ? await (await htmlItem.getType("text/html")).text() : "";
  const text = textItem ? await (await textItem.getType("text/plain")).text() : "";
  return { html, text };
}

export async function pasteAsNew(input?: PasteInput): Promise<void> {
  try {
    const { html, text } =
      input && "html" in input ? { html: input.html ?? null, text: input.text ?? "" } : await readClipboard();
    const markdown = await clipboardToMarkdown(html, text);
    if (markdown.trim() === "") {
      toast("The clipboard has no text to paste.", "error");
      return;
    }
    if (!(await confirmLeave())) return;
    setNextDocFolder(input?.folder ?? null);
    docActions.create(markdown.replace(/\r\n?/g, "\n"));
    await syncLibraryEntry();
  } catch {
    toast(pasteHint(), "error");
  }
}

export function suggestFileName(): string {
  const doc = getDocState();
  return suggestFileNameFor({ name: doc.name, hasFile: hasFile(doc), source: doc.source });
}

export async function saveAs(): Promise<boolean> {
  commitActiveEdit();
  try {
    const target = await chooseSaveTarget(suggestFileName());
    if (!target) return false;
    const doc = getDocState();
    const text = doc.source;
    const { data, written } = bytesToSave(doc, text);
    if (target === "download") {
      const name = suggestFileName();
      downloadBlob(name, data, "text/markdown");
      docActions.saved({ name, path: null, handle: null }, text, null);
    } else {
      const mtime = await writeFile(target, data);
      docActions.saved(target, text, mtime, written);
    }
    await syncLibraryEntry();
    toast("Saved");
    return true;
  } catch (error) {
    toastError(error);
    return false;
  }
}

/** Asks before a file that changed on disk is overwritten. */
export async function confirmOverwrite(): Promise<boolean> {
  return confirmDiscard(getDocState().name + " on disk");
}

export async function saveDocument(): Promise<boolean> {
  commitActiveEdit();
  const doc = getDocState();
  if (doc.screen !== "doc") return false;
  if (!hasFile(doc)) return saveAs();
  const ref = fileRefOf(doc);
  try {
    // Another program may have changed the file since the disk check last
    // looked; never write over that without the question.
    let changedOnDisk = doc.external != null;
    if (!changedOnDisk && doc.mtime != null) {
      const now = await fileMtime(ref);
      changedOnDisk = now != null && now !== doc.mtime;
    }
    if (changedOnDisk && !(await confirmOverwrite())) return false;
    const { data, written } = bytesToSave(doc);
    const mtime = await writeFile(ref, data);
    if (getDocState().id === doc.id) docActions.saved(ref, doc.source, mtime, written);
    await syncLibraryEntry();
    toast("Saved");
    return true;
  } catch (error) {
    toastError(error);
    return false;
  }
}

/** Back to the library screen. */
export async function closeDocument(): Promise<void> {
  try {
    if (!(await confirmLeave())) return;
    setNextDocFolder(null);
    docActions.close();
  } catch (error) {
    toastError(error);
  }
}

export async function openLibraryEntry(entry: LibraryEntry): Promise<void> {
  try {
    if (entry.path != null || entry.handle != null) {
      const file = await rereadFile({ name: entry.name, path: entry.path, handle: entry.handle });
      if (!file) {
        toast("Permission to read this file was not given.", "error");
        return;
      }
      await showFile(file, entry.id);
      return;
    }
    docActions.create(entry.text ?? "", entry.name, entry.id);
  } catch {
    toast("“" + entry.name + "” could not be read. It may have been moved or deleted.", "error");
  }
}

export function toggleSourceView(): void {
  commitActiveEdit();
  docActions.view(getDocState().view === "canvas" ? "source" : "canvas");
}

/** The focused element when it is a code editor, an input or a text area; else null. */
export function focusedTextEditor(): HTMLElement | null {
  if (typeof document === "undefined") return null;
  const active = document.activeElement;
  if (!(active instanceof HTMLElement)) return null;
  if (active.closest(".cm-editor")) return active;
  const tag = active.tagName;
  return tag === "INPUT" || tag === "TEXTAREA" ? active : null;
}

async function historyCommand(kind: "undo" | "redo"): Promise<void> {
  const editor = focusedTextEditor();
  if (editor) {
    if (editor.closest(".cm-editor")) {
      // A code editor on screen means the editors' code is loaded already.
      const { editorHistory } = await import("@/core/undo-fallthrough");
      if (editorHistory(editor, kind)) return;
    }
    // A field undoes its own typing.
    document.execCommand(kind);
    return;
  }
  // The block open in an editor is written back first, so the step undone is
  // the whole document's latest one and the editor's text is not lost.
  commitActiveEdit();
  const done = kind === "undo" ? docActions.undo() : docActions.redo();
  if (!done) toast(kind === "undo" ? "Nothing to undo." : "Nothing to redo.");
}

export async function undoCommand(): Promise<void> {
  await historyCommand("undo");
}

export async function redoCommand(): Promise<void> {
  await historyCommand("redo");
}
