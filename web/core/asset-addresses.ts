// Local-file addresses carry the run's secret token, which keeps frames and
// other pages away from local files. Nothing that leaves the program (an
// export, the clipboard) may hold one: they are useless outside the program
// and would hand the token out.
import { ASSET_SCHEME } from "./host-ipc";

const ASSET = new RegExp(`${ASSET_SCHEME}:`, "i");

/** True when the text holds a local-file address of this run. */
export function holdsAssetAddress(text: string): boolean {
  return ASSET.test(text);
}

/**
 * Takes every local-file address out of `root`: an image falls back to the
 * reference the document wrote (kept in `data-src`), any other attribute
 * holding one is removed.
 */
export function dropAssetAddresses(root: ParentNode): void {
  for (const el of Array.from(root.querySelectorAll("*"))) {
    for (const name of el.getAttributeNames()) {
      const value = el.getAttribute(name) ?? "";
      if (!ASSET.test(value)) continue;
      const own = el.getAttribute("data-src") ?? "";
      if (el.localName === "img" && name === "src" && own && !ASSET.test(own)) el.setAttribute("src", own);
      else el.removeAttribute(name);
    }
  }
}
