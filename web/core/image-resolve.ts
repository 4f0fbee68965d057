// Turns a local image reference of a document into an address the web view
// may load. Pure: the caller supplies the platform facts.
import { addressScheme, parsedAddress } from "@/render/address";
import { normalizePath } from "./text-decode";

export interface ImageResolveContext {
  desktop: boolean;
  /** The document's source, for a front-matter image root. */
  source: string;
  /** Local path → asset-scheme address (desktop). */
  toAsset: (path: string) => string;
  /** Folders the host serves images from; a path outside all of them gets no address. */
  roots: readonly string[];
}

function decodePercent(text: string): string {
  try {
    return decodeURI(text);
  } catch {
    return text;
  }
}

/** True when `src` resolves to an address on the page's own origin. */
export function isSameOriginPath(src: string): boolean {
  if (!src.startsWith("/")) return false;
  const base = "http://same-origin.invalid/";
  try {
    const url = new URL(src, base);
    return url.origin === "http://same-origin.invalid";
  } catch {
    return false;
  }
}

/**
 * The front-matter image root ("typora-root-url"), or "" when there is none.
 * Only a front matter that opens on the first line and is closed counts.
 */
export function frontMatterRoot(source: string): string {
  // Read on every edit: only the front matter's own lines are looked at.
  if (!/^---[ \t]*(?:\n|$)/.test(source)) return "";
  let value = "";
  let at = source.indexOf("\n");
  while (at !== -1) {
    const next = source.indexOf("\n", at + 1);
    const line = source.slice(at + 1, next === -1 ? source.length : next);
    if (line.startsWith("---")) return value;
    if (!value) {
      const m = /^typora-root-url:[ \t]*(?:"([^"]*)"|'([^']*)'|(.*?))[ \t]*$/.exec(line);
      if (m) value = m[1] ?? m[2] ?? m[3] ?? "";
    }
    at = next;
  }
  return "";
}

/** True when `path` (already normalised) lies inside one of `roots`. */
export function insideRoots(path: string, roots: readonly string[]): boolean {
  return roots.some((root) => {
    const r = normalizePath(root);
    return r === "/" ? true : path === r || path.startsWith(r + "/");
  });
}

export function resolveImageWith(written: string, docPath: string | null, ctx: ImageResolveContext): string | null {
  // Judged and joined as the page's URL parser reads the reference, so an
  // address it would load from the network is never taken for a local file.
  const src = parsedAddress(written);
  if (!src) return null;
  const scheme = addressScheme(src);
  if (scheme && scheme !== "file:") return null;
  if (!ctx.desktop) return !scheme && isSameOriginPath(src) ? src : null;

  const asset = (path: string): string | null => {
    const normal = normalizePath(path);
    return insideRoots(normal, ctx.roots) ? ctx.toAsset(normal) : null;
  };

  if (scheme) {
    try {
      return asset(decodePercent(new URL(src).pathname));
    } catch {
      return null;
    }
  }

  const cut = docPath ? docPath.lastIndexOf("/") : -1;
  const folder = docPath && cut >= 0 ? docPath.slice(0, cut) : null;

  const value = frontMatterRoot(ctx.source);
  const root = value.startsWith("/") ? value : value && folder != null ? folder + "/" + value : "";

  if (src.startsWith("/")) return asset(root + "/" + decodePercent(src));
  if (folder == null) return null;
  return asset(folder + "/" + decodePercent(src));
}
