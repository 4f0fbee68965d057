// Keys typed between opening a block and its editor's arrival (the editors'
// code loads on first use): held back from the page, so none acts on it or
// goes astray, and the typed text is given to the editor once it has the focus.
import { useLayoutEffect, useRef } from "react";

/** What a held key asks for: text to type, or leaving the block. */
export type HeldKey = { type: "text"; text: string } | { type: "leave" } | null;

/** The meaning of a key pressed while the editor is on its way. */
export function heldKey(e: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "altKey" | "isComposing">): HeldKey {
  if (e.isComposing || e.ctrlKey || e.metaKey || e.altKey) return null;
  if (e.key === "Escape") return { type: "leave" };
  if (e.key === "Enter") return { type: "text", text: "\n" };
  return [...e.key].length === 1 ? { type: "text", text: e.key } : null;
}

/**
 * While `waiting`, keys go nowhere but into a buffer (Escape calls `leave`);
 * once `ready` (the editor has mounted and taken the focus), the buffer is
 * typed into the focused editor as one insertion.
 */
export function useKeysWhileLoading(waiting: boolean, ready: boolean, leave: () => void): void {
  const held = useRef("");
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
        held.current = "";
        latestLeave.current();
      } else if (key) {
        held.current += key.text;
      }
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [waiting]);
  useLayoutEffect(() => {
    if (!ready || !held.current) return;
    const type = () => {
      const text = held.current;
      held.current = "";
      if (editableFocused()) document.execCommand("insertText", false, text);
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
