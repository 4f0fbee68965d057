import type { HTMLAttributes } from "react";
import { cn } from "./cn";

type DivProps = HTMLAttributes<HTMLDivElement>;

export function Card({ className, ...rest }: DivProps) {
  return <div data-slot="card" className={cn(className)} {...rest} />;
}

export function CardHead({ className, ...rest }: DivProps) {
  return <div data-slot="card-head" className={cn(className)} {...rest} />;
}

export function CardBody({ className, ...rest }: DivProps) {
  return <div data-slot="card-body" className={cn(className)} {...rest} />;
}
