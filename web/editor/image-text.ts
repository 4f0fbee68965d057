// The Markdown of a paragraph that is one image, read into its fields and
// written back from them. Addresses with spaces or parentheses are written
// in angle brackets, the one form in which they still resolve.
import { imagePattern } from "./patterns";

/** The angle-bracket form, whose address may hold spaces and parentheses. */
export const imageAnglePattern = /^!\[([^\]]*)\]\(\s*<([^<>\n]*)>(?:\s+"([^"]*)")?\s*\)$/;

export interface ImageFields {
  description: string;
  address: string;
  /** Null when the source had no title. */
  title: string | null;
}

export function isImageText(text: string): boolean {
  const t = text.trim();
  return imagePattern.test(t) || imageAnglePattern.test(t);
}

export function parseImageText(text: string): ImageFields {
  const t = text.trim();
  const m = imagePattern.exec(t) ?? imageAnglePattern.exec(t);
  if (!m) return { description: "", address: "", title: null };
  return { description: m[1] ?? "", address: m[2] ?? "", title: m[3] ?? null };
}

export function imageAddress(address: string): string {
  return /[\s()]/.test(address) ? `<${address}>` : address;
}

export function buildImageText(f: ImageFields): string {
  const title = f.title !== null ? ` "${f.title}"` : "";
  return `![${f.description}](${imageAddress(f.address)}${title})`;
}

/** What typing in the description field leaves: brackets would end the description. */
export function cleanDescription(value: string): string {
  return value.replace(/[[\]]/g, "");
}
