// Names of the desktop shell's built-in services as the page calls them
// through the injected host object (`hostIpc().invoke` / `listen`), with the
// argument and answer shapes the host's page-call handler uses.

export const SHELL_COMMANDS = {
  /** {title?, defaultPath?, multiple, filters: DialogFilter[]} → a path, a list of paths (multiple), or null. */
  openDialog: "shell:dialog.open",
  /** {defaultPath, filters: DialogFilter[]} → a path or null (cancelled). */
  saveDialog: "shell:dialog.save",
  /** {message, title, kind: "info" | "warning" | "error", okLabel, cancelLabel} → true when OK was pressed. */
  messageDialog: "shell:dialog.confirm",
  /** {url} → null. Opens an http, https, mailto or tel address with the system's default handler. */
  openUrl: "shell:opener.open_url",
  /** {} → the calling window's label ("main" or "doc-N"). */
  windowLabel: "shell:window.label",
  /** {} → null. Asks to close the calling window (the page gets a close request). */
  windowClose: "shell:window.close",
  /** {} → null. Destroys the calling window without a close request. */
  windowDestroy: "shell:window.destroy",
  /** {title} → null. */
  windowSetTitle: "shell:window.set_title",
  /** {theme: "light" | "dark" | null} → null; null follows the system. */
  windowSetTheme: "shell:window.set_theme",
  /** {} → null. Starts moving the calling window with the pointer (drag strips). */
  windowStartDragging: "shell:window.start_dragging",
  /** {directory: "home"} → the folder's path. Used for the local-image roots. */
  resolveDirectory: "shell:path.resolve_directory",
} as const;

export const SHELL_EVENTS = {
  /** Host → this window: the user asked to close it; the host has refused the close. Payload: null. */
  closeRequested: "window:close-requested",
  /** Host → this window: files dropped on it. Payload: {paths: string[]} (a bare list of paths is taken too). */
  fileDrop: "window:file-drop",
} as const;

export interface DialogFilter {
  name: string;
  extensions: string[];
}
