// Layouts of every inspector of the page run one at a time, in request
// order. A new request replaces every earlier one: a job still queued
// answers null without work. Closing the inspector also stops the running
// job at its next page, and it answers null.
import { LayoutCancelled } from "../paged-run";
import type { PageLayout } from "../page-checks";

let layoutQueue: Promise<unknown> = Promise.resolve();
let layoutGeneration = 0;
let running: AbortController | null = null;

/** Raised when an inspector closes: the running layout stops and every queued one is skipped. */
export function raiseLayoutGeneration(): void {
  layoutGeneration += 1;
  running?.abort();
}

/**
 * Appends one layout job. The job answers null when a later request came
 * before its turn or when the inspector closed while it ran.
 */
export function requestLayout(job: (signal: AbortSignal) => Promise<PageLayout>): Promise<PageLayout | null> {
  // The running job is left to finish (its caller drops a stale answer):
  // stopping the paginator in the middle left its next run short.
  layoutGeneration += 1;
  const generation = layoutGeneration;
  const run = layoutQueue.then(async () => {
    if (layoutGeneration !== generation) return null;
    const controller = new AbortController();
    running = controller;
    try {
      const layout = await job(controller.signal);
      return layoutGeneration === generation ? layout : null;
    } catch (error) {
      if (error instanceof LayoutCancelled || controller.signal.aborted) return null;
      throw error;
    } finally {
      if (running === controller) running = null;
    }
  });
  // The chain never rejects; the failure reaches the caller through `run`.
  layoutQueue = run.catch(() => undefined);
  return run;
}
