// Joins class names: flattens lists, keeps the number 0, drops false, null,
// undefined and empty texts.
export type ClassValue = string | number | boolean | null | undefined | readonly ClassValue[];

export function cn(...values: ClassValue[]): string {
  const out: string[] = [];
  const walk = (v: ClassValue): void => {
    if (Array.isArray(v)) {
      for (const item of v as readonly ClassValue[]) walk(item);
    } else if (v === 0 || (v && v !== true)) {
      out.push(String(v));
    }
  };
  for (const v of values) walk(v);
  return out.join(" ");
}
