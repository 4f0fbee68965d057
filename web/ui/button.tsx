// Buttons. `buttonClass` serves elements that only look like buttons (links).
import type { ButtonHTMLAttributes, ReactNode } from "react";
import { cn, type ClassValue } from "./cn";

export type ButtonVariant = "primary" | "secondary" | "tertiary" | "ghost" | "brand";
export type ButtonSize = "sm" | "lg";

export function buttonClass(variant: ButtonVariant = "primary", size: ButtonSize = "sm", ...extra: ClassValue[]): string {
  return cn("tq-btn", `tq-btn-${variant}`, `tq-btn-${size}`, extra);
}

export type ButtonProps = ButtonHTMLAttributes<HTMLButtonElement> & {
  variant?: ButtonVariant;
  size?: ButtonSize;
};

export function Button({ variant, size, className, type = "button", ...rest }: ButtonProps) {
  return <button type={type} className={buttonClass(variant, size, className)} {...rest} />;
}

export type IconButtonProps = Omit<ButtonProps, "variant" | "size"> & {
  label: string;
  variant?: ButtonVariant;
  children?: ReactNode;
};

/** A square 28 px button whose label is its accessible name and tooltip. */
export function IconButton({ label, className, variant = "ghost", ...rest }: IconButtonProps) {
  return <Button variant={variant} aria-label={label} title={label} className={cn("tq-btn-icon", className)} {...rest} />;
}

export function Spinner({ className }: { className?: string }) {
  return (
    <svg viewBox="0 0 16 16" fill="none" aria-hidden="true" className={cn("tq-spinner", className)}>
      <circle cx="8" cy="8" r="6" stroke="currentColor" strokeWidth="2" opacity="0.25" />
      <path d="M8 2a6 6 0 0 1 6 6" stroke="currentColor" strokeWidth="2" strokeLinecap="round" />
    </svg>
  );
}
