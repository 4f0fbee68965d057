// Keys typed between opening a block and its editor's arrival (the editors'
// code loads on first use): held back from the page, so none acts on it or
// goes astray, and given to the editor in the order typed once it has the
// focus: text as typed text, other keys (End, arrows, Backspace) as the
// same key pressed in the editor.
import { useLayoutEffect, useRef } from "react";

/** A key the editor takes itself, as pressed. */
export interface EditorKey {
  key: string;
  code: string;
  shiftKey: boolean;
}

/** A key kept for the editor: text to type, or a key it takes itself. */
export type Held = { type: "text"; text: string } | { type: "key"; press: EditorKey };

/** What a held key asks for: something for the editor, or leaving the block. */
export type HeldKey = Held | { type: "leave" } | null;

// Keys that only qualify others, or stand for no key: nothing to hand on.
const NO_KEY = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "NumLock", "Dead", "Process", "Unidentified"]);

/** The meaning of a key pressed while the editor is on its way. */
export function heldKey(
  e: Pick<KeyboardEvent, "key" | "code" | "shiftKey" | "ctrlKey" | "metaKey" | "altKey" | "isComposing">,
): HeldKey {
  if (e.isComposing || e.ctrlKey || e.metaKey || e.altKey || NO_KEY.has(e.key)) return null;
  if (e.key === "Escape") return { type: "leave" };
  if (e.key === "Enter") return { type: "text", text: "\n" };
  if ([...e.key].length === 1) return { type: "text", text: e.key };
  return { type: "key", press: { key: e.key, code: e.code, shiftKey: e.shiftKey } };
}

/** Adds a held key to the line of them, typed text run together. */
export function holdKey(line: readonly Held[], key: HeldKey): Held[] {
  if (key === null || key.type === "leave") return [...line];
  const last = line[line.length - 1];
  if (key.type === "text" && last?.type === "text") return [...line.slice(0, -1), { type: "text", text: last.text + key.text }];
  return [...line, key];
}

/**
 * While `waiting`, keys go nowhere but into a buffer (Escape calls `leave`);
 * once `ready` (the editor has mounted and taken the focus), the buffer goes
 * to the focused editor in order, each run of text as one insertion.
 */
export function useKeysWhileLoading(waiting: boolean, ready: boolean, leave: () => void): void {
  const held = useRef<Held[]>([]);
  const latestLeave = useRef(leave);
  latestLeave.current = leave;
  useLayoutEffect(() => {
    if (!waiting) return;
    const onKey = (e: KeyboardEvent) => {
      const key = heldKey(e);
      // Shortcuts go on as usual (save, find and the like commit the block first).
      if (e.ctrlKey || e.metaKey || e.altKey) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      if (key?.type === "leave") {
        held.current = [];
        latestLeave.current();
      } else {
        held.current = holdKey(held.current, key);
      }
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [waiting]);
  useLayoutEffect(() => {
    if (!ready || held.current.length === 0) return;
    const type = () => {
      const line = held.current;
      held.current = [];
      for (const key of line) {
        const target = document.activeElement;
        if (!(target instanceof HTMLElement) || !target.isContentEditable) return;
        if (key.type === "text") document.execCommand("insertText", false, key.text);
        else target.dispatchEvent(new KeyboardEvent("keydown", { ...key.press, bubbles: true, cancelable: true }));
      }
    };
    if (editableFocused()) {
      type();
      return;
    }
    // An editor that takes the focus a render later (the table grid places
    // its cell editor once the grid is drawn) gets the text when it has the
    // focus and its caret: after the focusing call, before any other event.
    const onFocus = (e: FocusEvent) => {
      if (!(e.target instanceof HTMLElement) || !e.target.isContentEditable) return;
      document.removeEventListener("focusin", onFocus, true);
      queueMicrotask(type);
    };
    document.addEventListener("focusin", onFocus, true);
    return () => document.removeEventListener("focusin", onFocus, true);
  }, [ready]);
}

function editableFocused(): boolean {
  const active = document.activeElement;
  return active instanceof HTMLElement && active.isContentEditable;
}
