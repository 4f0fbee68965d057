import type { ReactNode } from "react";

/** One entry of a context menu or the document menu. */
export type MenuAction = {
  type?: "action";
  label: string;
  icon?: ReactNode;
  hint?: string;
  disabled?: boolean;
  destructive?: boolean;
  onSelect: () => void;
};
export type MenuSeparator = { type: "separator" };
export type MenuLabel = { type: "label"; label: string };
export type MenuItem = MenuAction | MenuSeparator | MenuLabel;

export function isMenuAction(item: MenuItem): item is MenuAction {
  return item.type === undefined || item.type === "action";
}
