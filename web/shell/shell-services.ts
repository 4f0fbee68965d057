// Names of the desktop shell's built-in services as the page calls them
// through the injected host object (`hostIpc().invoke` / `listen`). The host
// implements each one; the argument and answer shapes are written beside them.

export const SHELL_COMMANDS = {
  /** {title, multiple: false, filters: DialogFilter[]} → a path, a list of paths, or null (cancelled). */
  openDialog: "dialog_open",
  /** {defaultPath, filters: DialogFilter[]} → a path or null (cancelled). */
  saveDialog: "dialog_save",
  /** {message, title, kind: "info" | "warning" | "error", okLabel, cancelLabel} → true when OK was pressed. */
  messageDialog: "dialog_message",
  /** {url} → null. Opens an http, https or mailto address with the system's default handler. */
  openUrl: "open_url",
  /** {} → the calling window's label ("main" or "doc-N"). */
  windowLabel: "window_label",
  /** {} → null. Asks to close the calling window (the page gets a close request). */
  windowClose: "window_close",
  /** {} → null. Destroys the calling window without a close request. */
  windowDestroy: "window_destroy",
  /** {title} → null. */
  windowSetTitle: "window_set_title",
  /** {theme: "light" | "dark" | null} → null; null follows the system. */
  windowSetTheme: "window_set_theme",
  /** {} → the user's home folder, for the local-image roots. */
  homeDir: "home_dir",
} as const;

export const SHELL_EVENTS = {
  /** Host → this window: the user asked to close it. The host refuses the close itself. Payload: null. */
  closeRequested: "close-requested",
  /** Host → this window: files dropped on it. Payload: {paths: string[]} (a bare string list is accepted too). */
  fileDrop: "file-drop",
} as const;

export interface DialogFilter {
  name: string;
  extensions: string[];
}
