"use client";
// The buttons of the format bar and the toolbar, and the row they share.
import type { ReactNode } from "react";
import { Icon, type IconName } from "@/ui/icons";
import { formatButtons, headingButtons, linkTitle, type FormatButton } from "./hints";

export function BarButton(props: {
  label: string;
  title: string;
  icon: IconName;
  pressed?: boolean;
  disabled?: boolean;
  onClick: () => void;
  children?: ReactNode;
}) {
  return (
    <button
      type="button"
      className="tq-format-button"
      aria-label={props.label}
      title={props.title}
      aria-pressed={props.pressed ? "true" : "false"}
      aria-disabled={props.disabled ? "true" : undefined}
      onClick={() => {
        if (!props.disabled) props.onClick();
      }}
    >
      <Icon name={props.icon} aria-hidden="true" />
      {props.children}
    </button>
  );
}

export const BarSeparator = () => <span className="tq-format-sep" role="separator" />;

export interface FormatRowProps {
  /** Heading buttons first, or none (an editor without blocks). */
  headings: boolean;
  /** The heading buttons shown but not acting (the focused editor has no blocks). */
  headingsDisabled?: boolean;
  level: number;
  formats: ReadonlySet<string>;
  /** Formats and link shown but not acting (no editor has the focus). */
  disabled?: boolean;
  inLink: boolean;
  onHeading: (level: number) => void;
  onFormat: (name: FormatButton["name"]) => void;
  onLink: () => void;
}

/** The row the floating format bar and the fixed toolbar share: headings, character formats, link. */
export function FormatRow(props: FormatRowProps) {
  return (
    <>
      {props.headings && (
        <>
          {headingButtons().map((h) => (
            <BarButton
              key={h.level}
              label={h.label}
              title={h.title}
              icon={h.icon}
              disabled={props.headingsDisabled}
              pressed={props.level === h.level}
              onClick={() => props.onHeading(h.level)}
            />
          ))}
          <BarSeparator />
        </>
      )}
      {formatButtons().map((f) => (
        <BarButton
          key={f.name}
          label={f.label}
          title={f.title}
          icon={f.icon}
          disabled={props.disabled}
          pressed={props.formats.has(f.name)}
          onClick={() => props.onFormat(f.name)}
        />
      ))}
      <BarSeparator />
      <BarButton label="Link" title={linkTitle()} icon="link" disabled={props.disabled} pressed={props.inLink} onClick={props.onLink} />
    </>
  );
}
