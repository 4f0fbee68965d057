// The block editor that has the focus, for the fixed toolbar and the menu
// commands. One module-level value with listeners.
import type { EditorView } from "@codemirror/view";

export interface ActiveEditor {
  view: EditorView;
  /** True for the prose editor (headings and line kinds apply). */
  blocks: boolean;
}

let active: ActiveEditor | null = null;
let version = 0;
const listeners = new Set<() => void>();

function publish(): void {
  version++;
  for (const l of [...listeners]) l();
}

export function setActiveEditor(value: ActiveEditor | null): void {
  if (active?.view === value?.view && active?.blocks === value?.blocks) return;
  active = value;
  publish();
}

export function getActiveEditor(): ActiveEditor | null {
  return active;
}

/** The active editor's selection or text changed: listeners re-read its state. */
export function activeEditorChanged(view: EditorView): void {
  if (active?.view === view) publish();
}

export function activeEditorVersion(): number {
  return version;
}

export function subscribeActiveEditor(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
