"use client";
// The one list of appearance options, shown by the Settings page and by the
// document's Appearance panel. Called while rendering (it reads the
// preferences through their hook), like a hook.
import { useState, type ReactNode } from "react";
import { documentThemes } from "@/render/document-themes";
import { chooseTheme, themeChoice, updateSettings, useSettings, type ReadingSettings, type ThemeChoice } from "@/render/reading";
import { SegmentedControl, Select, Switch, type SegmentOption } from "@/ui";

export interface OptionItem {
  group: "style" | "show";
  title: string;
  hint: string;
  toggle: boolean;
  control: ReactNode;
}

const SAME_THEME = "same";

type Choice<K extends keyof ReadingSettings> = readonly SegmentOption<Extract<ReadingSettings[K], string>>[];

const typefaces: Choice<"typeface"> = [
  { value: "sans", label: "Sans" },
  { value: "serif", label: "Serif" },
  { value: "mono", label: "Mono" },
];
const sizes: Choice<"size"> = [
  { value: "s", label: "S" },
  { value: "m", label: "M" },
  { value: "l", label: "L" },
  { value: "xl", label: "XL" },
];
const measures: Choice<"measure"> = [
  { value: "narrow", label: "Narrow" },
  { value: "medium", label: "Medium" },
  { value: "wide", label: "Wide" },
];
const edgeModes = [
  { value: "hover", label: "On hover" },
  { value: "always", label: "Always" },
] as const;
const themes: readonly SegmentOption<ThemeChoice>[] = [
  { value: "system", label: "System" },
  { value: "light", label: "Light" },
  { value: "dark", label: "Dark" },
];

/** The thirteen option items, bound to the current preferences. */
export function optionItems(className?: string): OptionItem[] {
  const settings = useSettings();
  const [theme, setTheme] = useState<ThemeChoice>(themeChoice);
  const selectClass = className ?? "tq-option-select";
  const set = <K extends keyof ReadingSettings>(key: K) => (value: ReadingSettings[K]) =>
    updateSettings({ [key]: value } as Partial<ReadingSettings>);

  const segmented = <K extends keyof ReadingSettings>(key: K, label: string, options: readonly SegmentOption<string>[]) => (
    <SegmentedControl
      label={label}
      className={className}
      value={String(settings[key])}
      options={options}
      onChange={(value) => set(key)(value as ReadingSettings[K])}
    />
  );
  const toggle = (key: "toolbar" | "hints" | "previews" | "focus" | "typewriter", label: string) => (
    <Switch label={label} checked={Boolean(settings[key])} onChange={(on) => set(key)(on)} />
  );
  const item = (group: OptionItem["group"], title: string, hint: string, control: ReactNode, isToggle = false): OptionItem => ({
    group,
    title,
    hint,
    toggle: isToggle,
    control,
  });

  return [
    item(
      "style",
      "Theme",
      "Documents and the dashboard. PDFs are always exported on white.",
      <SegmentedControl
        label="Theme"
        className={className}
        value={theme}
        options={themes}
        onChange={(value) => {
          setTheme(value);
          chooseTheme(value);
        }}
      />,
    ),
    item(
      "style",
      "Document theme",
      "Type, spacing and colours of a document. Night is always dark.",
      <Select aria-label="Document theme" className={selectClass} value={settings.docTheme} onChange={(e) => set("docTheme")(e.target.value)}>
        {documentThemes.map((t) => (
          <option key={t.id} value={t.id}>
            {t.label}
          </option>
        ))}
      </Select>,
    ),
    item(
      "style",
      "In dark mode",
      "Use another document theme while the app is dark.",
      <Select
        aria-label="Document theme in dark mode"
        className={selectClass}
        value={settings.separateDarkTheme ? settings.docThemeDark : SAME_THEME}
        onChange={(e) => {
          const value = e.target.value;
          if (value === SAME_THEME) updateSettings({ separateDarkTheme: false });
          else updateSettings({ separateDarkTheme: true, docThemeDark: value });
        }}
      >
        <option value={SAME_THEME}>Same theme</option>
        {documentThemes.map((t) => (
          <option key={t.id} value={t.id}>
            {t.label}
          </option>
        ))}
      </Select>,
    ),
    item("style", "Typeface", "The face a document is set in. Code is always monospaced.", segmented("typeface", "Typeface", typefaces)),
    item("style", "Text size", "Headings, tables and code scale with it.", segmented("size", "Text size", sizes)),
    item(
      "style",
      "Line width",
      "How long a line of text runs. Wide tables and diagrams may reach past it.",
      segmented("measure", "Line width", measures),
    ),
    item(
      "show",
      "Chapters",
      "The list of headings at the left edge. Always needs a window wide enough to hold it beside the text.",
      segmented("chapters", "Chapters", edgeModes),
    ),
    item(
      "show",
      "Menu",
      "Export, source and file actions at the right edge. A right-click opens the same menu.",
      segmented("menu", "Menu", edgeModes),
    ),
    item(
      "show",
      "Toolbar",
      "Buttons for headings, text styles, links, lists and quotes at the top of the document. They act on the block you are editing.",
      toggle("toolbar", "Toolbar"),
      true,
    ),
    item("show", "Edge hints", "Faint marks at both edges that show where to reach.", toggle("hints", "Edge hints"), true),
    item(
      "show",
      "Link previews",
      "A card with a link's title, description and picture. The page is read only while the document loads remote content; until then the card shows the address.",
      toggle("previews", "Link previews"),
      true,
    ),
    item("show", "Focus mode", "While you write, everything but the block you are in fades. F8.", toggle("focus", "Focus mode"), true),
    item(
      "show",
      "Typewriter mode",
      "Keeps the line you are typing in the middle of the window. F9.",
      toggle("typewriter", "Typewriter mode"),
      true,
    ),
  ];
}
