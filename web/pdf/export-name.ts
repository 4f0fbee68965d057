// The file name the exports offer: the document's suggested name with its
// last extension replaced.
import { suggestFileName } from "@/core/actions";

/** `name` with its last extension (a dot, then letters or digits) replaced by `extension`. */
export function withExtension(name: string, extension: string): string {
  return name.replace(/\.[a-z0-9]+$/i, "") + "." + extension;
}

export function exportFileName(extension: string): string {
  return withExtension(suggestFileName(), extension);
}
