import type { HTMLAttributes } from "react";
import { cn } from "./cn";

export type BadgeTone = "neutral" | "ok" | "warn" | "attention" | "danger" | "info" | "brand" | "faint";

export function Badge({ tone = "neutral", className, ...rest }: HTMLAttributes<HTMLSpanElement> & { tone?: BadgeTone }) {
  return <span data-tone={tone} className={cn("tq-badge", className)} {...rest} />;
}
