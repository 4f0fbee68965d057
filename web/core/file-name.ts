// The file name offered by Save As and, with another extension, by the exports.

const MARKDOWN_EXTENSION = /\.(?:md|markdown|mdown|mkd|mdx|txt)$/i;

/** Lower-cased, every run of other characters than a-z and 0-9 one "-", no "-" at either end. */
export function slugOf(text: string): string {
  return text
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "");
}

export interface NamedDocument {
  name: string;
  hasFile: boolean;
  source: string;
}

export function suggestFileNameFor(doc: NamedDocument): string {
  if (doc.hasFile) return doc.name;
  if (doc.name !== "Untitled") return (slugOf(doc.name.replace(MARKDOWN_EXTENSION, "")) || "untitled") + ".md";
  const heading = /^#[ \t]+(.*)$/m.exec(doc.source);
  const slug = heading ? slugOf(heading[1]).slice(0, 60) : "";
  return (slug || "untitled") + ".md";
}
