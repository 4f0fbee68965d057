// The Format and Paragraph menu items act on the focused block editor.
import type { EditorView } from "@codemirror/view";
import { commandAvailabilityChanged, registerCommandHandler } from "@/core/commands";
import { getActiveEditor, subscribeActiveEditor } from "./active";
import { clearFormatting } from "./clear";
import { askLink } from "./links";
import { setHeadingLevel, toggleLinePrefix } from "./lines";
import { toggleFormat, type FormatName } from "./spans";

type Action = (view: EditorView) => unknown;

const inline: Record<string, FormatName> = { bold: "bold", italic: "italic", strike: "strike", code: "code", highlight: "mark" };

const actions: Record<string, { prose: boolean; run: Action }> = {
  ...Object.fromEntries(Object.entries(inline).map(([id, name]) => [id, { prose: false, run: (v: EditorView) => toggleFormat(v, name) }])),
  link: { prose: false, run: askLink },
  "clear-format": { prose: false, run: clearFormatting },
  paragraph: { prose: true, run: setHeadingLevel(0) },
  ...Object.fromEntries([1, 2, 3, 4, 5, 6].map((n) => [`heading-${n}`, { prose: true, run: setHeadingLevel(n) }])),
  quote: { prose: true, run: toggleLinePrefix("quote") },
  "bullet-list": { prose: true, run: toggleLinePrefix("bullet") },
  "ordered-list": { prose: true, run: toggleLinePrefix("ordered") },
  "task-list": { prose: true, run: toggleLinePrefix("task") },
};

let registered = false;

/** Registers the handlers once; each acts only while a fitting editor has the focus. */
export function registerFormatCommands(): void {
  if (registered) return;
  registered = true;
  for (const [id, action] of Object.entries(actions)) {
    const fits = () => {
      const active = getActiveEditor();
      return !!active && (!action.prose || active.blocks);
    };
    registerCommandHandler(
      id,
      () => {
        const active = getActiveEditor();
        if (!active || !fits()) return false;
        action.run(active.view);
        active.view.focus();
        return true;
      },
      { available: fits },
    );
  }
  // The items turn on and off with the focused editor, not with each key.
  let last = "";
  subscribeActiveEditor(() => {
    const active = getActiveEditor();
    const now = active ? (active.blocks ? "prose" : "block") : "";
    if (now === last) return;
    last = now;
    commandAvailabilityChanged();
  });
}
