// The one module that tells the desktop program from a browser. Every outside
// service the page needs (files, dialogs, questions, links, local images) is
// one function here with a desktop branch and a browser branch.
import { hostIpc, type HostFileText, type HostIpc } from "./host-ipc";
import type { BrowserFileHandle, DecodedText, FileRef, OpenedFile } from "./file-types";
import { baseName, decodeText, saveNameOf } from "./text-decode";
import { decodeBytes } from "./file-bytes";
import { base64ToBytes, bytesToBase64 } from "./encodings";
import { resolveImageWith } from "./image-resolve";
import { assetRoots } from "./asset-roots";
import { SHELL_COMMANDS, type DialogFilter } from "./shell-services";
import { getDocState } from "./store";
import { takeStartRead } from "./start-document";

export type { BrowserFileHandle, DecodedText, FileRef, OpenedFile, LineEnding } from "./file-types";
export { baseName, decodeText, normalizePath, menuStatePayload } from "./text-decode";
export { desktopApi, onFileDrop } from "./desktop-api";

export const markdownExtensions = ["md", "markdown", "mdown", "mkd", "mdx", "txt"] as const;

const MARKDOWN_ACCEPT: Record<string, string[]> = {
  "text/markdown": markdownExtensions.map((e) => "." + e),
};

/** True when the host's IPC object is on the page; asked afresh on every call. */
export function isDesktop(): boolean {
  return hostIpc() !== undefined;
}

function host(): HostIpc {
  const ipc = hostIpc();
  if (!ipc) throw new Error("The desktop host is not available.");
  return ipc;
}

// Browser file-system access pickers are not in every browser's typings.
interface PickerType {
  description: string;
  accept: Record<string, string[]>;
}
interface PickerWindow {
  showOpenFilePicker?: (options: { multiple?: boolean; types?: PickerType[] }) => Promise<BrowserFileHandle[]>;
  showSaveFilePicker?: (options: { suggestedName?: string; types?: PickerType[] }) => Promise<BrowserFileHandle>;
}
interface PermissionHandle {
  requestPermission?: (options: { mode: "read" | "readwrite" }) => Promise<"granted" | "denied" | "prompt">;
}

function pickerWindow(): PickerWindow {
  return (typeof window === "undefined" ? {} : window) as unknown as PickerWindow;
}

const markdownPickerType = (): PickerType[] => [{ description: "Markdown", accept: MARKDOWN_ACCEPT }];

function opened(name: string, path: string | null, handle: BrowserFileHandle | null, mtime: number | null, decoded: DecodedText): OpenedFile {
  return { name, path, handle, mtime, ...decoded };
}

// ---- Reading ---------------------------------------------------------------

// Blob.text() drops a leading byte-order mark and reads only UTF-8, so the
// bytes are decoded here: the mark noticed, UTF-16 read as such, and the
// bytes of lines that are not UTF-8 kept for the save.
async function fileText(file: Blob): Promise<DecodedText> {
  if (typeof file.arrayBuffer !== "function") return decodeText(await file.text());
  return decodeBytes(new Uint8Array(await file.arrayBuffer()));
}

/** The host sends a file's bytes as well when they are not all UTF-8. */
function hostDecoded(answer: HostFileText): DecodedText {
  return typeof answer.bytes === "string" ? decodeBytes(base64ToBytes(answer.bytes)) : decodeText(answer.text);
}

export async function readPath(path: string): Promise<OpenedFile> {
  const answer = await (takeStartRead(path) ?? host().invoke<HostFileText>("read_file", { path }));
  return opened(baseName(path), path, null, answer.mtime, hostDecoded(answer));
}

export async function readHandle(handle: BrowserFileHandle): Promise<OpenedFile> {
  const file = await handle.getFile();
  return opened(file.name, null, handle, file.lastModified, await fileText(file));
}

export async function readDroppedFile(file: File): Promise<OpenedFile> {
  return opened(file.name, null, null, file.lastModified, await fileText(file));
}

/** Reads a known file again; null when there is none or read permission was denied. */
export async function rereadFile(ref: FileRef): Promise<OpenedFile | null> {
  if (ref.path != null) return readPath(ref.path);
  if (ref.handle != null) {
    const ask = (ref.handle as unknown as PermissionHandle).requestPermission;
    if (typeof ask === "function") {
      const answer = await ask.call(ref.handle, { mode: "read" });
      if (answer === "denied") return null;
    }
    return readHandle(ref.handle);
  }
  return null;
}

/** The file's modification time now, or null when it cannot be had. */
export async function fileMtime(ref: FileRef): Promise<number | null> {
  try {
    if (ref.path != null) return await host().invoke<number>("file_mtime", { path: ref.path });
    if (ref.handle != null) return (await ref.handle.getFile()).lastModified;
  } catch {
    return null;
  }
  return null;
}

// ---- Choosing and writing --------------------------------------------------

function markdownFilters(): DialogFilter[] {
  return [{ name: "Markdown", extensions: [...markdownExtensions] }];
}

export async function chooseFile(): Promise<OpenedFile | null> {
  if (isDesktop()) {
    const answer = await host().invoke<string | string[] | null>(SHELL_COMMANDS.openDialog, {
      multiple: false,
      filters: markdownFilters(),
    });
    const path = Array.isArray(answer) ? (answer.length === 1 ? answer[0] : null) : answer;
    return typeof path === "string" && path ? readPath(path) : null;
  }
  const picker = pickerWindow().showOpenFilePicker;
  if (typeof picker === "function") {
    try {
      const [handle] = await picker.call(window, { multiple: false, types: markdownPickerType() });
      return handle ? await readHandle(handle) : null;
    } catch {
      return null;
    }
  }
  return chooseWithInput();
}

function chooseWithInput(): Promise<OpenedFile | null> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = markdownExtensions.map((e) => "." + e).join(",") + ",text/markdown,text/plain";
    input.addEventListener("change", () => {
      const file = input.files?.[0];
      if (!file) return resolve(null);
      readDroppedFile(file).then(resolve, () => resolve(null));
    });
    input.addEventListener("cancel", () => resolve(null));
    input.click();
  });
}

/**
 * Writes the text as given (as UTF-8, line breaks and any mark included), or
 * the bytes as given; answers the new mtime.
 */
export async function writeFile(ref: FileRef, data: string | Uint8Array): Promise<number | null> {
  if (ref.path != null) {
    const args = typeof data === "string" ? { path: ref.path, text: data } : { path: ref.path, text: bytesToBase64(data), encoding: "base64" };
    return host().invoke<number>("write_file", args);
  }
  if (ref.handle != null) {
    const stream = await ref.handle.createWritable();
    try {
      await stream.write(data as FileSystemWriteChunkType);
    } catch (error) {
      await stream.abort().catch(() => undefined);
      throw error;
    }
    await stream.close();
    return (await ref.handle.getFile()).lastModified;
  }
  return null;
}

export async function chooseSaveTarget(suggested: string): Promise<FileRef | "download" | null> {
  const name = saveNameOf(suggested);
  if (isDesktop()) {
    const path = await host().invoke<string | null>(SHELL_COMMANDS.saveDialog, {
      defaultPath: name,
      filters: [{ name: "Markdown", extensions: ["md"] }],
    });
    return typeof path === "string" && path ? { name: baseName(path), path, handle: null } : null;
  }
  const picker = pickerWindow().showSaveFilePicker;
  if (typeof picker === "function") {
    try {
      const handle = await picker.call(window, { suggestedName: name, types: markdownPickerType() });
      return { name: handle.name, path: null, handle };
    } catch {
      return null;
    }
  }
  return "download";
}

export function downloadBlob(name: string, data: string | Uint8Array, type: string): void {
  const blob = new Blob([data as BlobPart], { type });
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

export async function exportSaveDialog(name: string, extension: string): Promise<string | null> {
  const path = await host().invoke<string | null>(SHELL_COMMANDS.saveDialog, {
    defaultPath: name,
    filters: [{ name: extension.toUpperCase(), extensions: [extension] }],
  });
  return typeof path === "string" && path ? path : null;
}

export async function exportFile(
  name: string,
  data: string | Uint8Array,
  type: string,
  extension: string,
  target?: string,
): Promise<string | "download" | null> {
  if (!isDesktop()) {
    downloadBlob(name, data, type);
    return "download";
  }
  const path = target ?? (await exportSaveDialog(name, extension));
  if (!path) return null;
  if (typeof data === "string") await host().invoke("write_file", { path, text: data });
  else await host().invoke("write_bytes", { path, bytes: Array.from(data) });
  return path;
}

export async function exportPdf(
  name: string,
  widthPt: number,
  heightPt: number,
  target?: string,
): Promise<string | "printed" | null> {
  if (!isDesktop()) {
    window.print();
    return "printed";
  }
  const path = target ?? (await exportSaveDialog(name, "pdf"));
  if (!path) return null;
  await host().invoke("export_pdf", { path, widthPt, heightPt });
  return path;
}

/**
 * Prints the window's laid-out pages on paper of `widthPt` × `heightPt`:
 * the system's print panel on the desktop, the browser's print dialog
 * otherwise. True when printing went ahead, false when it was cancelled.
 */
export async function printWindow(widthPt: number, heightPt: number): Promise<boolean> {
  if (!isDesktop()) {
    window.print();
    return true;
  }
  return (await host().invoke<boolean>("print_window", { widthPt, heightPt })) === true;
}

// ---- Questions and links ---------------------------------------------------

export function discardQuestion(name: string): string {
  return "“" + name + "” has changes that are not saved. Discard them?";
}

export async function confirmDiscard(name: string): Promise<boolean> {
  const message = discardQuestion(name);
  if (isDesktop()) {
    const answer = await host().invoke<boolean>(SHELL_COMMANDS.messageDialog, {
      message,
      title: "Unsaved changes",
      kind: "warning",
      okLabel: "Discard",
      cancelLabel: "Cancel",
    });
    return answer === true;
  }
  return window.confirm(message);
}

export function openExternal(address: string): void {
  if (!/^(https?|mailto):/i.test(address)) return;
  const ipc = hostIpc();
  if (ipc) {
    void ipc.invoke(SHELL_COMMANDS.openUrl, { url: address }).catch(() => undefined);
    return;
  }
  window.open(address, "_blank", "noopener,noreferrer");
}

// ---- Local images ----------------------------------------------------------

/** The address the web view may load for a local image reference, or null. */
export function resolveImage(src: string, docPath: string | null): string | null {
  const ipc = hostIpc();
  return resolveImageWith(src, docPath, {
    desktop: ipc !== undefined,
    source: getDocState().source,
    toAsset: (path) => (ipc ? ipc.convertFileSrc(path) : path),
    roots: ipc ? assetRoots(ipc) : [],
  });
}

// Ask the host for the home folder early, so the first document's images
// already resolve against it.
{
  const ipc = hostIpc();
  if (ipc) assetRoots(ipc);
}
