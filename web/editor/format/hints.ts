// Key hints of the formatting buttons: the editor's own keys, named for the
// platform the page runs on.
import { detectKeyPlatform, formatChord, type KeyChord, type Modifier } from "@/menus/shortcuts";

/** "Mod-Shift-x" → "Shift+Ctrl+X" on Linux, "⇧⌘X" on macOS. */
export function editorKeyHint(binding: string): string {
  const parts = binding.split("-");
  const key = parts.pop()!;
  const mods: Modifier[] = parts.map((p) => (p === "Mod" ? "Cmd" : (p as Modifier)));
  const chord: KeyChord = { mods, key: key.length === 1 ? key.toUpperCase() : key };
  return formatChord(chord, detectKeyPlatform());
}

const withKey = (label: string, binding: string) => `${label} (${editorKeyHint(binding)})`;

export interface FormatButton {
  name: "bold" | "italic" | "strike" | "code" | "mark";
  label: string;
  title: string;
  icon: "bold" | "italic" | "strikethrough" | "code" | "highlighter";
}

export function formatButtons(): FormatButton[] {
  return [
    { name: "bold", label: "Bold", title: withKey("Bold", "Mod-b"), icon: "bold" },
    { name: "italic", label: "Italic", title: withKey("Italic", "Mod-i"), icon: "italic" },
    { name: "strike", label: "Strikethrough", title: withKey("Strikethrough", "Mod-Shift-x"), icon: "strikethrough" },
    { name: "code", label: "Code", title: withKey("Code", "Mod-e"), icon: "code" },
    { name: "mark", label: "Highlight", title: withKey("Highlight", "Mod-Shift-h"), icon: "highlighter" },
  ];
}

export function headingButtons(): { level: 1 | 2 | 3; label: string; title: string; icon: "heading-1" | "heading-2" | "heading-3" }[] {
  return ([1, 2, 3] as const).map((level) => ({
    level,
    label: `Heading ${level}`,
    title: withKey(`Heading ${level}`, `Mod-${level}`),
    icon: `heading-${level}` as const,
  }));
}

export function lineKindButtons(): { kind: "bullet" | "ordered" | "task" | "quote"; label: string; title: string; icon: "list" | "list-ordered" | "list-checks" | "quote" }[] {
  return [
    { kind: "bullet", label: "Bulleted list", title: withKey("Bulleted list", "Mod-Alt-u"), icon: "list" },
    { kind: "ordered", label: "Numbered list", title: withKey("Numbered list", "Mod-Alt-o"), icon: "list-ordered" },
    { kind: "task", label: "Checklist", title: withKey("Checklist", "Mod-Alt-x"), icon: "list-checks" },
    { kind: "quote", label: "Quote", title: withKey("Quote", "Mod-Alt-q"), icon: "quote" },
  ];
}

export const linkTitle = (): string => withKey("Link", "Mod-k");
export const editLinkTitle = (): string => withKey("Edit link", "Mod-k");
