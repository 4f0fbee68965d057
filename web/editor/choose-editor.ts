import { parseTable } from "@/check/table-model";
import { bareUrl } from "./bare-url";
import { detailsPattern } from "./patterns";
import { isImageText } from "./image-text";
import type { EditorKind } from "./protocol";

/** The editor a block opens in; the first rule that matches wins. */
export function chooseEditor(kind: string, text: string, previews: boolean): EditorKind {
  if (kind === "table" && parseTable(text)) return "table";
  if (kind === "code" || kind === "frontmatter") return "code";
  if (kind === "html" && detailsPattern.test(text)) return "details";
  if (kind === "diagram" || kind === "math" || kind === "html") return "figure";
  if (kind === "paragraph" && isImageText(text)) return "image";
  if (kind === "paragraph" && previews && bareUrl(text) !== null) return "embed";
  return "prose";
}
