// Pure text and path helpers of the bridge.
import type { DecodedText } from "./file-types";
import { splitBreaks } from "./line-breaks";

/** The text after the last "/" or "\" (the whole path when it has neither). */
export function baseName(path: string): string {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return cut < 0 ? path : path.slice(cut + 1);
}

/**
 * Removes one leading byte-order mark, notes the line ending of the raw text
 * and each line's own break, and turns CRLF and lone CR into LF.
 */
export function decodeText(raw: string): DecodedText {
  const bom = raw.charCodeAt(0) === 0xfeff;
  return describeText(bom ? raw.slice(1) : raw, bom);
}

/** `decodeText` of a text whose mark (if `bom`) is already gone. */
export function describeText(body: string, bom: boolean): DecodedText {
  const lineEnding = body.includes("\r\n") ? "crlf" : body.includes("\n") ? "lf" : null;
  const { text, breaks } = splitBreaks(body);
  return { text, lineEnding, bom, breaks };
}

/**
 * Resolves "." and ".." in a slash-separated path and answers it absolute.
 * ".." never climbs above the root.
 */
export function normalizePath(path: string): string {
  const out: string[] = [];
  for (const segment of path.split("/")) {
    if (segment === "" || segment === ".") continue;
    if (segment === "..") out.pop();
    else out.push(segment);
  }
  return "/" + out.join("/");
}

/** The form-urlencoded "menu-state" payload: the window pair, then one `on` pair per id. */
export function menuStatePayload(windowLabel: string, checked: readonly string[], off: readonly string[] = []): string {
  const params = new URLSearchParams();
  params.append("window", windowLabel);
  for (const id of checked) params.append("on", id);
  // Items nothing on the page acts on yet: the host shows them disabled.
  for (const id of off) params.append("off", id);
  return params.toString();
}

/** The name a save dialog offers: kept when it ends in a dot and letters, else with ".md". */
export function saveNameOf(suggested: string): string {
  return /\.[A-Za-z]+$/.test(suggested) ? suggested : suggested + ".md";
}
