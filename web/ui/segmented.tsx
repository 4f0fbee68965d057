"use client";
import { useRef, type KeyboardEvent } from "react";
import { cn } from "./cn";

export type SegmentOption<T extends string> = { value: T; label: string };

export type SegmentedControlProps<T extends string> = {
  value: T;
  onChange: (value: T) => void;
  options: readonly SegmentOption<T>[];
  label: string;
  className?: string;
  dark?: boolean;
};

/** A radio group drawn as a pill of pills; arrows choose with wrap-around. */
export function SegmentedControl<T extends string>({ value, onChange, options, label, className, dark }: SegmentedControlProps<T>) {
  const ref = useRef<HTMLDivElement>(null);
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key !== "ArrowRight" && e.key !== "ArrowLeft") return;
    e.preventDefault();
    const n = options.length;
    if (n === 0) return;
    const at = Math.max(0, options.findIndex((o) => o.value === value));
    const next = (at + (e.key === "ArrowRight" ? 1 : -1) + n) % n;
    onChange(options[next].value);
    ref.current?.querySelectorAll<HTMLButtonElement>('[role="radio"]')[next]?.focus();
  };
  return (
    <div
      ref={ref}
      role="radiogroup"
      aria-label={label}
      className={cn("tq-seg", className)}
      data-dark={dark ? "" : undefined}
      onKeyDown={onKeyDown}
    >
      {options.map((o) => {
        const on = o.value === value;
        return (
          <button
            key={o.value}
            type="button"
            role="radio"
            aria-checked={on}
            tabIndex={on ? 0 : -1}
            className="tq-seg-option"
            onClick={() => onChange(o.value)}
          >
            {o.label}
          </button>
        );
      })}
    </div>
  );
}
