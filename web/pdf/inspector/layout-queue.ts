// Layouts of every inspector of the page run one at a time, in request
// order. A generation number silences stale queued jobs: when a job's turn
// comes and a newer request (or a closed inspector) has raised it, the job
// answers null without work.
import type { PageLayout } from "../page-checks";

let layoutQueue: Promise<unknown> = Promise.resolve();
let layoutGeneration = 0;

/** Raised when an inspector closes: every queued layout is skipped. */
export function raiseLayoutGeneration(): void {
  layoutGeneration += 1;
}

/**
 * Appends one layout job. It answers null when a later request came before
 * its turn; a job that has started always runs to its end.
 */
export function requestLayout(job: () => Promise<PageLayout>): Promise<PageLayout | null> {
  layoutGeneration += 1;
  const generation = layoutGeneration;
  const run = layoutQueue.then(() => (layoutGeneration === generation ? job() : null));
  // The chain never rejects; the failure reaches the caller through `run`.
  layoutQueue = run.catch(() => undefined);
  return run;
}
