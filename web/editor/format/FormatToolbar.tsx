"use client";

import { useSyncExternalStore } from "react";
import { BarButton, BarSeparator } from "./buttons";
import { activeEditorVersion, getActiveEditor, subscribeActiveEditor } from "./active";
import { formatButtons, headingButtons, lineKindButtons, linkTitle } from "./hints";
import { askLink, linkAt } from "./links";
import { headingLevel, setHeadingLevel, toggleLinePrefix } from "./lines";
import { activeFormats, toggleFormat } from "./spans";
import "./format.css";

/** The fixed toolbar above the canvas; it acts on the focused block editor. */
export default function FormatToolbar() {
  useSyncExternalStore(subscribeActiveEditor, activeEditorVersion, activeEditorVersion);
  const active = getActiveEditor();
  const view = active?.view ?? null;
  const prose = Boolean(active?.blocks);
  const state = view?.state;
  const formats = state ? activeFormats(state) : new Set<string>();
  const level = state && prose ? headingLevel(state) : 0;
  const inLink = state ? linkAt(state, state.selection.main.from, state.selection.main.to) !== null : false;
  return (
    <div
      className="tq-format tq-toolbar"
      role="toolbar"
      aria-label="Format"
      onPointerDown={(e) => e.preventDefault()}
      onMouseDown={(e) => e.preventDefault()}
    >
      {headingButtons().map((h) => (
        <BarButton
          key={h.level}
          label={h.label}
          title={h.title}
          icon={h.icon}
          disabled={!prose}
          pressed={level === h.level}
          onClick={() => view && setHeadingLevel(h.level)(view)}
        />
      ))}
      <BarSeparator />
      {formatButtons().map((f) => (
        <BarButton
          key={f.name}
          label={f.label}
          title={f.title}
          icon={f.icon}
          disabled={!view}
          pressed={formats.has(f.name)}
          onClick={() => {
            if (view) toggleFormat(view, f.name);
          }}
        />
      ))}
      <BarSeparator />
      <BarButton label="Link" title={linkTitle()} icon="link" disabled={!view} pressed={inLink} onClick={() => view && askLink(view)} />
      <BarSeparator />
      {lineKindButtons().map((k) => (
        <BarButton
          key={k.kind}
          label={k.label}
          title={k.title}
          icon={k.icon}
          disabled={!prose}
          onClick={() => view && toggleLinePrefix(k.kind)(view)}
        />
      ))}
    </div>
  );
}
