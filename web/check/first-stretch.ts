/**
 * The first stretch of a long draft, repaired at once on its own so it can be
 * shown while a `RepairJob` repairs the whole behind it. The whole nearly
 * always begins with that stretch as shown; `carryEdit` covers the rare draft
 * where a fix far down changes the order of the fixes up top.
 */
import { commonPrefixLength, commonSuffixLength } from "@/render/text-diff";
import { REPAIR_SIZES, RepairJob, type RepairSizes } from "./piece-repair";
import { repairDocument } from "./repair";
import { nextCut } from "./repair-cuts";
import { footnoteLabels, roughFootnotes, type CheckResult } from "./rules";

export interface StartedRepair {
  /** The repaired first stretch, or the whole repaired text when `job` is null. */
  head: string;
  /** The repair of the whole text, to be run on; null when `head` is all of it. */
  job: RepairJob | null;
}

/**
 * Starts the repair of `text`: answers its first stretch repaired, and a job
 * that repairs the whole. A short text, one with front matter, or one with no
 * cut is repaired at once. The first stretch's footnotes are read as defined
 * where the rest writes "[^label]:"; the job reads the whole exactly.
 */
export function startRepair(text: string, sizes: RepairSizes = REPAIR_SIZES): StartedRepair {
  const whole = () => ({ head: repairDocument(text), job: null });
  if (text.length < sizes.over || text.startsWith("---")) return whole();
  const cut = nextCut(text, 0, sizes.head, true);
  if (cut >= text.length) return whole();
  const first = text.slice(0, cut - 1);
  const cache = new Map<string, CheckResult>();
  const after = first.includes("[^") ? roughFootnotes(text.slice(cut), footnoteLabels(first)) : null;
  const headJob = new RepairJob(first, sizes, first.length + 1, cache, true, after);
  headJob.run(Infinity);
  return { head: headJob.result!, job: new RepairJob(text, sizes, cut, cache) };
}

/**
 * The text after `edited` (the shown first stretch `head`, edited) once the
 * job is done: the edit laid over the whole repaired text.
 */
export function carryEdit(head: string, edited: string, job: RepairJob): string {
  const whole = job.result!;
  if (whole === head) return edited;
  if (whole.startsWith(head) && whole[head.length] === "\n") return edited + whole.slice(head.length);
  // The whole repaired the first stretch otherwise: an edit where the two
  // agree goes where it was made; any other keeps the edited stretch whole,
  // before the rest as repaired, or as it came when a seam in the stretch
  // gave way and the rest has no repaired text of its own.
  const at = commonPrefixLength(head, edited);
  const tail = commonSuffixLength(head, edited, Math.min(head.length, edited.length) - at);
  if (head.length - tail <= commonPrefixLength(head, whole)) {
    return whole.slice(0, at) + edited.slice(at, edited.length - tail) + whole.slice(head.length - tail);
  }
  return `${edited}\n${job.rest ?? job.restAsGiven}`;
}
