// Key hints of the document menu: the keys that really act here. On the
// desktop the native menu's accelerators (with the Linux overrides); in a
// browser the page's own shortcuts. A command without an acting key shows none.
import { browserShortcuts, formatChord, keyHint } from "../commands";

const BROWSER_EXTRA: Readonly<Record<string, string>> = {
  find: "Ctrl+F",
  "focus-mode": "F8",
  "typewriter-mode": "F9",
};

/** Hint of a menu command; `browserId` names the page's own command when it differs. */
export function actingHint(id: string, desktop: boolean, browserId: string = id): string {
  if (desktop) return keyHint(id, "linux");
  if (BROWSER_EXTRA[browserId]) return BROWSER_EXTRA[browserId];
  const row = browserShortcuts.find((s) => s.command === browserId);
  if (!row) return "";
  return formatChord({ mods: row.shift ? ["Ctrl", "Shift"] : ["Ctrl"], key: row.key.toUpperCase() }, "linux");
}
