"use client";
// One button of the format bar and the toolbar.
import type { ReactNode } from "react";
import { Icon, type IconName } from "@/ui/icons";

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
