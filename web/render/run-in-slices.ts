// Long work in short tasks of their own between frames, so input and
// painting come between them.

/**
 * Runs `step` (true once done) in tasks of its own, each after the page had
 * its turn, until it is done or `showAfter` milliseconds have passed; then
 * calls `show`, in a task of its own too: what it shows may be drawn at
 * once, and a slice's work and a drawing of a long document together made
 * one long task. Answers the cancel function.
 */
export function runInSlices(step: () => boolean, show: () => void, showAfter = Infinity): () => void {
  let cancelled = false;
  let showing = false;
  const channel = new MessageChannel();
  const started = performance.now();
  channel.port1.onmessage = () => {
    if (cancelled) return;
    if (showing) return show();
    if (step() || performance.now() - started >= showAfter) showing = true;
    channel.port2.postMessage(null);
  };
  // The first slice waits for the next frame, so what is ready is painted
  // first; a hidden window draws no frames, so a timer starts it there.
  let begun = false;
  const begin = () => {
    if (begun) return;
    begun = true;
    channel.port2.postMessage(null);
  };
  const frame = typeof requestAnimationFrame === "function" ? requestAnimationFrame(begin) : 0;
  const timer = setTimeout(begin, frame ? 100 : 0);
  return () => {
    cancelled = true;
    if (frame) cancelAnimationFrame(frame);
    clearTimeout(timer);
    channel.port1.close();
  };
}

/**
 * Resolves in a task of its own after what the page has queued (input,
 * painting) had its turn; a message rather than a timer, which browsers
 * hold back to 4 ms after a few nested ones.
 */
export function pageTurn(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/**
 * The size of the next batch of a sliced job whose last batch of `batch`
 * items took `tookMs`: a batch aims at a third of a slice of `sliceMs`, and
 * grows at most twofold.
 */
export function nextBatchSize(batch: number, tookMs: number, sliceMs: number): number {
  return Math.max(1, Math.min(batch * 2, Math.round((batch * sliceMs) / 3 / Math.max(tookMs, 0.5))));
}
