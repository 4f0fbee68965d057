// The callout type menu: shown by the callout icon in an editor and by a
// click on a rendered callout's icon.
import { createElement } from "react";
import { Icon, type IconName } from "@/ui/icons";
import { openContextMenu } from "@/ui/context-menu";
import type { MenuItem } from "@/ui/menu-item";
import { calloutTypes } from "@/render/engine";

export const calloutLinePattern = /^(\s*(?:>[ \t]?)+)\[!([a-z]+)\][ \t]*(.*)$/i;

export const calloutMenuTypes: readonly { type: string; label: string; icon: IconName }[] = [
  { type: "NOTE", label: "Note", icon: "info" },
  { type: "TIP", label: "Tip", icon: "lightbulb" },
  { type: "IMPORTANT", label: "Important", icon: "circle-alert" },
  { type: "WARNING", label: "Warning", icon: "alert" },
  { type: "CAUTION", label: "Caution", icon: "shield-alert" },
];

export type CalloutChoice = (line: string | null) => void;

/** The menu's entries for a callout line, or null when the line is no callout. */
export function calloutMenuItems(line: string, choose: CalloutChoice): MenuItem[] | null {
  const m = calloutLinePattern.exec(line);
  if (!m) return null;
  const [, prefix, type, title] = m;
  const tone = calloutTypes[type.toLowerCase()]?.tone;
  const items: MenuItem[] = calloutMenuTypes.map((entry) => ({
    label: entry.label,
    icon: createElement(Icon, { name: entry.icon }),
    hint: tone !== undefined && calloutTypes[entry.type.toLowerCase()].tone === tone ? "✓" : undefined,
    onSelect: () => choose(prefix + "[!" + entry.type + "]" + (title ? " " + title : "")),
  }));
  items.push({ type: "separator" });
  items.push({
    label: "Plain quote",
    icon: createElement(Icon, { name: "quote" }),
    onSelect: () => choose(title ? prefix + title : null),
  });
  return items;
}

export function openCalloutMenu(at: { x: number; y: number }, line: string, choose: CalloutChoice): void {
  const items = calloutMenuItems(line, choose);
  if (items) openContextMenu(at, "Callout type", items);
}

/** A click on a rendered callout's icon: inside the title, left of its start plus 1.4 × its font size. */
export function calloutIconHit(target: Element, x: number): boolean {
  const title = target.closest(".md-callout-title");
  if (!title) return false;
  const size = parseFloat(getComputedStyle(title).fontSize) || 16;
  return x < title.getBoundingClientRect().left + 1.4 * size;
}

/** The source with one line replaced, or deleted (with its line break) when `line` is null. */
export function replaceSourceLine(source: string, index: number, line: string | null): string | null {
  const lines = source.split("\n");
  if (index < 0 || index >= lines.length) return null;
  if (line === null) lines.splice(index, 1);
  else lines[index] = line;
  return lines.join("\n");
}
