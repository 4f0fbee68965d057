// Where the link preview joins the split layout: the preview module provides
// its panel and the hook that says whether a preview is open for this
// document. Provided once, when that module loads (before any render).
import type { ComponentType } from "react";

export interface PeekSlot {
  Panel: ComponentType;
  useOpen: () => boolean;
}

const none: PeekSlot = { Panel: () => null, useOpen: () => false };
let slot: PeekSlot = none;

export function providePeekPanel(provided: PeekSlot): void {
  slot = provided;
}

export function peekSlot(): PeekSlot {
  return slot;
}
