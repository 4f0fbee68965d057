// An image that failed to load says so: the element is marked and a
// note stands in its place, instead of an empty box. The load failed for a
// reason the page cannot see (no such file, no network), so it says no more.
import { mediaPlaceholder } from "@/render/media";

export function markBrokenImage(img: HTMLImageElement): void {
  img.setAttribute("data-broken", "");
  const next = img.nextElementSibling;
  if (next?.classList.contains("md-blocked")) return;
  const note = mediaPlaceholder(img.ownerDocument, "failed", img.getAttribute("data-src") ?? img.getAttribute("src") ?? "", img.getAttribute("alt") ?? "");
  img.after(note);
  img.style.display = "none";
}
