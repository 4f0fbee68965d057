// Runs work the first screen does not need once that screen is painted and
// the page is idle: loading the code of the other screens ahead of use
// without holding back the first paint.

type IdleWindow = Window & {
  requestIdleCallback?: (run: () => void, options?: { timeout: number }) => number;
  cancelIdleCallback?: (id: number) => void;
};

/** Answers the function that cancels the work if it has not started. */
export function afterFirstPaint(task: () => void, win: IdleWindow = window): () => void {
  let cancelled = false;
  let frame = 0;
  let idle = 0;
  let timer = 0;
  const run = () => {
    if (!cancelled) task();
  };
  const whenIdle = () => {
    if (win.requestIdleCallback) idle = win.requestIdleCallback(run, { timeout: 500 });
    else timer = win.setTimeout(run, 30);
  };
  // Two frames after the load: the first paint is on screen by then.
  const afterLoad = () => {
    frame = win.requestAnimationFrame(() => {
      frame = win.requestAnimationFrame(whenIdle);
    });
  };
  if (win.document.readyState === "complete") afterLoad();
  else win.addEventListener("load", afterLoad, { once: true });
  return () => {
    cancelled = true;
    win.removeEventListener("load", afterLoad);
    win.cancelAnimationFrame(frame);
    if (idle) win.cancelIdleCallback?.(idle);
    win.clearTimeout(timer);
  };
}
