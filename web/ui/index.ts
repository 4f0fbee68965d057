export { cn, type ClassValue } from "./cn";
export { Dialog, type DialogProps } from "./dialog";
export type { MenuItem, MenuAction, MenuSeparator, MenuLabel } from "./menu-item";
export { isMenuAction } from "./menu-item";
export {
  contextMenuState,
  openContextMenu,
  closeContextMenu,
  type ContextMenuState,
  type MenuAnchor,
} from "./context-menu";
export { ContextMenuHost } from "./context-menu-host";
export { placeMenu, stepEnabled, MENU_MARGIN } from "./menu-geometry";
export {
  toast,
  toastError,
  dismissToast,
  subscribeToasts,
  toastSnapshot,
  TOAST_OK_MS,
  TOAST_ERROR_MS,
  TOAST_LIMIT,
  GENERIC_ERROR,
  type Toast,
  type ToastTone,
} from "@/core/toast";
export { ToastHost } from "./toast-host";
export { Button, IconButton, Spinner, buttonClass, type ButtonVariant, type ButtonSize, type ButtonProps } from "./button";
export { TextInput, Select } from "./field";
export { SegmentedControl, type SegmentOption, type SegmentedControlProps } from "./segmented";
export { Switch, type SwitchProps } from "./switch";
export { Card, CardHead, CardBody } from "./card";
export { Badge, type BadgeTone } from "./badge";
