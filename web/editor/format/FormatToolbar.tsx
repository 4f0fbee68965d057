"use client";

import { useSyncExternalStore } from "react";
import { BarButton, BarSeparator, FormatRow } from "./buttons";
import { activeEditorVersion, getActiveEditor, subscribeActiveEditor } from "./active";
import { lineKindButtons } from "./hints";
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
      <FormatRow
        headings
        headingsDisabled={!prose}
        level={level}
        formats={formats}
        disabled={!view}
        inLink={inLink}
        onHeading={(l) => view && setHeadingLevel(l)(view)}
        onFormat={(name) => {
          if (view) toggleFormat(view, name);
        }}
        onLink={() => view && askLink(view)}
      />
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
