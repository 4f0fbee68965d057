// Layouts of every inspector of the page run one at a time, in request
// order. A new request replaces every earlier one: a job still queued
// answers null without work, and the running job is told to stop after the
// page it is filling and answers null too.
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
 * Appends one layout job and stops the one running. The job answers null
 * when a later request came before its turn or while it ran, or when the
 * job itself found nothing to lay out yet.
 */
export function requestLayout(job: (signal: AbortSignal) => Promise<PageLayout | null>): Promise<PageLayout | null> {
  raiseLayoutGeneration();
  const generation = layoutGeneration;
  const run = layoutQueue.then(async () => {
    if (layoutGeneration !== generation) return null;
    const controller = new AbortController();
    running = controller;
    try {
      return await job(controller.signal);
    } catch (error) {
      if (controller.signal.aborted) return null;
      throw error;
    } finally {
      if (running === controller) running = null;
    }
  });
  // The chain never rejects; the failure reaches the caller through `run`.
  layoutQueue = run.catch(() => undefined);
  return run;
}
