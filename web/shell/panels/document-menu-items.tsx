// The document menu's items for the current state: the right edge's menu
// and the right-click menu "Document" show the same list.
import { chooseTheme, getSettings, updateSettings } from "@/render/reading";
import { closeDocument, newDocument, openFile, pasteAsNew, saveAs, saveDocument } from "@/core/actions";
import { isDesktop } from "@/core/bridge";
import { commandAvailable, runMenuCommand } from "../commands";
import { Icon, type IconName } from "@/ui/icons";
import { docActions, getDocState, hasFile } from "@/core/store";
import type { MenuItem } from "@/ui";
import { actingHint } from "./menu-hints";

const SEPARATOR: MenuItem = { type: "separator" };

export function pageIsDark(): boolean {
  return typeof document !== "undefined" && document.documentElement.getAttribute("data-theme") === "dark";
}

export function documentMenuItems(embedded: boolean): MenuItem[] {
  const doc = getDocState();
  const settings = getSettings();
  const desktop = isDesktop();
  const source = doc.view === "source";
  const dark = pageIsDark();
  const withFile = hasFile(doc);

  const action = (
    label: string,
    icon: IconName,
    onSelect: () => void,
    extra: { hint?: string; disabled?: boolean } = {},
  ): MenuItem => ({ label, icon: <Icon name={icon} />, onSelect, ...extra });
  // Commands owned by other modules go through the command map; until their
  // module has registered, the row shows disabled.
  const command = (label: string, icon: IconName, id: string) =>
    action(label, icon, () => runMenuCommand(id), { hint: actingHint(id, desktop), disabled: !commandAvailable(id) });

  const items: (MenuItem | false)[] = [
    !embedded && action("Library", "arrow-left", () => void closeDocument()),
    !embedded && SEPARATOR,
    command("Export PDF…", "file-down", "export-pdf"),
    command("Export Word…", "file-type", "export-docx"),
    command("Export HTML…", "code-xml", "export-html"),
    SEPARATOR,
    command("Copy as rich text", "copy", "copy-rich"),
    command("Copy as Markdown", "file-text", "copy-markdown"),
    SEPARATOR,
    command(source ? "Formatted view" : "Markdown source", source ? "text" : "code", "toggle-source"),
    action("Chapters", "list-tree", () => docActions.chapters(true), { hint: actingHint("outline", desktop, "panel-outline") }),
    action("Links and footnotes", "link", () => docActions.side("sources"), { hint: actingHint("panel-sources", desktop) }),
    action(doc.remoteImages ? "Block remote images" : "Load remote images", "picture", () =>
      docActions.remoteImages(!getDocState().remoteImages),
    ),
    SEPARATOR,
    !embedded && action("New", "file-add", () => void newDocument(), { hint: actingHint("new", desktop, "") }),
    !embedded && action("Open…", "folder-open", () => void openFile(), { hint: actingHint("open", desktop) }),
    !embedded && action("Paste", "clipboard-paste", () => void pasteAsNew()),
    !embedded && action(withFile ? "Save" : "Save as a file…", "save", () => void saveDocument(), { hint: actingHint("save", desktop) }),
    !embedded && withFile && action("Save as…", "save-all", () => void saveAs(), { hint: actingHint("save-as", desktop) }),
    !embedded && SEPARATOR,
    command("Find and replace", "search", "find"),
    action(settings.focus ? "Leave focus mode" : "Focus mode", "eye", () => updateSettings({ focus: !getSettings().focus }), {
      hint: actingHint("focus-mode", desktop),
    }),
    action(
      settings.typewriter ? "Leave typewriter mode" : "Typewriter mode",
      "keyboard",
      () => updateSettings({ typewriter: !getSettings().typewriter }),
      { hint: actingHint("typewriter-mode", desktop) },
    ),
    action(dark ? "Light mode" : "Dark mode", dark ? "sun" : "moon", () => chooseTheme(pageIsDark() ? "light" : "dark")),
    action("Appearance", "text-size", () => docActions.side("appearance")),
  ];
  return items.filter((item): item is MenuItem => item !== false);
}
