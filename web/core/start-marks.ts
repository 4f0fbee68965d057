// Named moments of the page's start (performance marks, once per page), read
// by the start-up benchmark to tell where the time before the first screen
// went. Cheap enough to leave on.

/** Marks `name` the first time it is said on this page. */
export function startMark(name: string): void {
  if (typeof performance === "undefined" || typeof performance.mark !== "function") return;
  if (performance.getEntriesByName(name, "mark").length === 0) performance.mark(name);
}
