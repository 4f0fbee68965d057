// Installed in the page just before a layout starts (the inspector opened or
// a setting changed); the figures collect in window.__pdfProbe: ms to the
// first page drawn, ms to the last page checked, the longest stretch the
// page could not answer (a 0 ms timer that came late), the page count and
// the time of each of the layout's steps and the stretches of 100 ms or more
// the page could not answer (ms from the start at which each began, and its
// length), to place them between the steps, and per page the medians of
// filling a page (from its insertion to its being marked done) and of the
// time between one page done and the next inserted.
// Shared by the Chromium and the desktop benchmarks, as a function body.
(() => {
  const probe = { first: null, done: null, longest: 0, pages: 0, stalls: [] };
  window.__pdfProbe = probe;
  const t0 = performance.now();
  // Whether the paged-media library was loaded ahead (it registers this property).
  probe.libraryAhead = getComputedStyle(document.body).getPropertyValue("--pagedjs-page-count").trim() !== "";
  const old = document.querySelector("#pdf-root .pdf-pages > .pagedjs_pages");
  if (old) old.dataset.old = "1";
  const fill = [];
  const between = [];
  let watched = null;
  const watch = (list) => {
    watched = list;
    let started = null;
    let finished = null;
    // Direct children only: the pages' own content changes on every step.
    new MutationObserver((records) => {
      const now = performance.now();
      if (!records.some((r) => Array.from(r.addedNodes).some((n) => n.classList && n.classList.contains("pagedjs_page")))) return;
      if (finished !== null) between.push(now - finished);
      started = now;
      finished = null;
    }).observe(list, { childList: true });
    new MutationObserver((records) => {
      const now = performance.now();
      if (started === null || !records.some((r) => r.target.hasAttribute("data-page-done"))) return;
      fill.push(now - started);
      finished = now;
      started = null;
    }).observe(list, { attributes: true, subtree: true, attributeFilter: ["data-page-done"] });
  };
  const median = (xs) => (xs.length ? Math.round(xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)]) : null);
  let last = t0;
  const tick = () => {
    const now = performance.now();
    probe.longest = Math.max(probe.longest, now - last);
    if (now - last >= 100) probe.stalls.push([Math.round(last - t0), Math.round(now - last)]);
    last = now;
    const list = document.querySelector("#pdf-root .pdf-pages");
    const fresh = list && list.querySelector(":scope > .pagedjs_pages:not([data-old])");
    if (probe.first === null && fresh && fresh.querySelector(".pagedjs_page")) {
      probe.first = -1;
      requestAnimationFrame(() => (probe.first = performance.now() - t0));
    }
    if (fresh && fresh !== watched) watch(fresh);
    if (fresh && list.hasAttribute("data-zoomed")) {
      probe.perPage = { fill: median(fill), between: median(between) };
      probe.done = now - t0;
      probe.pages = fresh.querySelectorAll(".pagedjs_page").length;
      // The layout's own steps (marks named pdf:*), in ms from the start.
      probe.steps = {};
      for (const mark of performance.getEntriesByType("mark")) {
        if (mark.name.startsWith("pdf:") && mark.startTime >= t0) probe.steps[mark.name.slice(4)] = Math.round(mark.startTime - t0);
      }
      return;
    }
    setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
})();
