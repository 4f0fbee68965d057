// The whole document's findings from the findings of its segments, as the
// check of the whole text orders and numbers them, a few thousand findings
// per step. A long draft has tens of thousands: merged in one go they took
// hundreds of milliseconds, most of it collecting the garbage of the arrays
// sorted over all of them. Segments cover the text in order and a segment's
// findings name its own lines, so each segment's findings are sorted on
// their own and the sorted runs are laid end to end.
import {
  SEVERITY_RANK,
  strayNotice,
  trackingNotice,
  undefinedNotice,
  type CheckIssue,
  type CheckResult,
  type FootnoteEntry,
  type RuleId,
} from "./rules";

// Rules whose findings the whole check sums into one issue, and the order in
// which the whole check records its rules.
export const SUMMED = new Set<RuleId>(["citation-stray", "citation-undefined", "link-tracking"]);
export const RECORD_ORDER: Record<RuleId, number> = {
  "fence-wrapper": 0,
  "fence-nested": 0,
  "fence-unclosed": 0,
  "table-broken": 1,
  "table-extra-cells": 1,
  "table-short-rows": 1,
  "image-sandbox": 2,
  "citation-stray": 3,
  "citation-undefined": 4,
  "link-tracking": 5,
};
const RECORD_KINDS = 6;
const SEVERITIES = 3;

/** Findings merged per step. */
const CHUNK = 2000;

function indexOf(issue: CheckIssue): number {
  return Number(issue.id.slice(issue.id.lastIndexOf(":") + 1));
}

/**
 * A segment's own findings in the whole check's order (severity, line,
 * record order, index), and the place of each among the findings of its
 * rule's record kind over the whole text.
 */
interface SortedRun {
  issues: CheckIssue[];
  ranks: Int32Array;
}

/**
 * Merges the findings of `segments` (in text order) a step at a time; the
 * whole document's result once done, or null when the segments cannot stand
 * for the whole (a fence wraps the text, or one is left open before the end).
 */
export function* mergeSteps(segments: readonly { result: CheckResult }[], chunk = CHUNK): Generator<void, CheckResult | null> {
  // The findings the whole check sums into one: each rule's first, a copy
  // that takes the count and edits of the later segments' in order.
  const summed = new Map<RuleId, CheckIssue>();
  // Footnotes in the order of their first reference: a label cited in several segments is one entry.
  const footnotes = new Map<string, FootnoteEntry>();
  const stray: CheckResult["stray"] = [];
  const runs: SortedRun[] = new Array<SortedRun>(segments.length);
  const counts = new Int32Array(RECORD_KINDS);
  let work = 0;
  for (let k = 0; k < segments.length; k++) {
    const { result } = segments[k];
    for (const f of result.footnotes) {
      const entry = footnotes.get(f.label);
      if (entry) entry.references += f.references;
      else footnotes.set(f.label, { ...f });
    }
    for (const s of result.stray) stray.push(s);
    const own: CheckIssue[] = [];
    const index: number[] = [];
    for (const issue of result.issues) {
      if (issue.rule === "fence-wrapper") return null;
      if (issue.rule === "fence-unclosed" && k !== segments.length - 1) return null;
      let kept = issue;
      if (SUMMED.has(issue.rule)) {
        const first = summed.get(issue.rule);
        if (first) {
          first.count += issue.count;
          for (const e of issue.fix.edits) first.fix.edits.push(e);
          continue;
        }
        kept = { ...issue, fix: { ...issue.fix, edits: [...issue.fix.edits] } };
        summed.set(issue.rule, kept);
      }
      own.push(kept);
      index.push(indexOf(issue));
    }
    // Positions in the whole check's order, then each finding's place in its record kind, counted in record order.
    const order = own.map((_, i) => i);
    order.sort(
      (a, b) =>
        SEVERITY_RANK[own[a].severity] - SEVERITY_RANK[own[b].severity] ||
        own[a].line - own[b].line ||
        RECORD_ORDER[own[a].rule] - RECORD_ORDER[own[b].rule] ||
        index[a] - index[b],
    );
    const byIndex = order.map((_, i) => i).sort((a, b) => index[order[a]] - index[order[b]]);
    const ranks = new Int32Array(own.length);
    for (const at of byIndex) ranks[at] = counts[RECORD_ORDER[own[order[at]].rule]]++;
    runs[k] = { issues: order.map((i) => own[i]), ranks };
    work += own.length + 1;
    if (work >= chunk) {
      work = 0;
      yield;
    }
  }

  const undefinedMarkers = summed.get("citation-undefined");
  if (undefinedMarkers) {
    // Checked with the whole text's facts and without the engine, every
    // reference of an undefined label is unresolved: the labels are those
    // never defined, in the order first cited.
    const labels: string[] = [];
    for (const f of footnotes.values()) if (f.definition === null) labels.push(f.label);
    Object.assign(undefinedMarkers, undefinedNotice(labels));
  }
  // The sums worded as the whole check words them: by the count and the first marker.
  const markers = summed.get("citation-stray");
  if (markers) Object.assign(markers, strayNotice(markers.count, stray[0].token));
  const tags = summed.get("link-tracking");
  if (tags) Object.assign(tags, trackingNotice(tags.count));

  // Each finding's number in the whole check's record order: its place
  // among the findings of the record kinds before its own, then in its own.
  const offsets = new Int32Array(RECORD_KINDS);
  for (let r = 1; r < RECORD_KINDS; r++) offsets[r] = offsets[r - 1] + counts[r - 1];
  const issues: CheckIssue[] = [];
  // The number of each finding as laid out, kept in case the runs do not follow one another.
  const numbers: number[] = [];
  let ordered = true;
  const cursors = new Int32Array(runs.length);
  for (let severity = 0; severity < SEVERITIES; severity++) {
    let last: CheckIssue | null = null;
    for (let k = 0; k < runs.length; k++) {
      const run = runs[k];
      let at = cursors[k];
      for (; at < run.issues.length && SEVERITY_RANK[run.issues[at].severity] === severity; at++) {
        const issue = run.issues[at];
        if (at === cursors[k] && last && (issue.line < last.line || (issue.line === last.line && RECORD_ORDER[issue.rule] < RECORD_ORDER[last.rule])))
          ordered = false;
        const number = offsets[RECORD_ORDER[issue.rule]] + run.ranks[at];
        issues.push({ ...issue, id: `${issue.rule}:${issue.line}:${number}` });
        numbers.push(number);
      }
      if (at > cursors[k]) last = run.issues[at - 1];
      work += at - cursors[k] + 1;
      cursors[k] = at;
      if (work >= chunk) {
        work = 0;
        yield;
      }
    }
  }
  if (!ordered) {
    // A finding named a line outside its segment: the whole check's sort over all of them.
    const order = issues.map((_, i) => i);
    order.sort(
      (a, b) => SEVERITY_RANK[issues[a].severity] - SEVERITY_RANK[issues[b].severity] || issues[a].line - issues[b].line || numbers[a] - numbers[b],
    );
    return { issues: order.map((i) => issues[i]), footnotes: [...footnotes.values()], stray };
  }
  return { issues, footnotes: [...footnotes.values()], stray };
}

/** The merge of `segments` in one go (see `mergeSteps`). */
export function mergeSegments(segments: readonly { result: CheckResult }[]): CheckResult | null {
  const steps = mergeSteps(segments, Infinity);
  for (;;) {
    const next = steps.next();
    if (next.done) return next.value;
  }
}
