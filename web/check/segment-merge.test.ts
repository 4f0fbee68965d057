import { describe, expect, test } from "vitest";
import type { CheckIssue, CheckResult, RuleId, Severity } from "./rules";
import { mergeSegments, mergeSteps } from "./segment-merge";

function issue(rule: RuleId, severity: Severity, line: number, index: number): CheckIssue {
  return { rule, severity, line, count: 1, title: rule, detail: "", fix: { label: "", edits: [] }, id: `${rule}:${line}:${index}` };
}

const segment = (...issues: CheckIssue[]): { result: CheckResult } => ({ result: { issues, footnotes: [], stray: [] } });

function stepped(segments: { result: CheckResult }[]): CheckResult | null {
  const steps = mergeSteps(segments, 1);
  for (;;) {
    const next = steps.next();
    if (next.done) return next.value;
  }
}

describe("segment merge", () => {
  test("numbers findings in record order and sorts them by severity and line, even when a segment's finding names a line before an earlier segment's", () => {
    const segments = [
      segment(issue("table-broken", "warn", 5, 0), issue("image-sandbox", "error", 6, 1)),
      segment(issue("image-sandbox", "warn", 3, 0), issue("fence-nested", "info", 9, 1)),
    ];
    const ids = ["image-sandbox:6:2", "image-sandbox:3:3", "table-broken:5:1", "fence-nested:9:0"];
    expect(mergeSegments(segments)?.issues.map((i) => i.id)).toEqual(ids);
    expect(stepped(segments)?.issues.map((i) => i.id)).toEqual(ids);
  });

  test("cannot stand for the whole when a fence wraps a segment or one is left open before the last", () => {
    expect(mergeSegments([segment(issue("fence-wrapper", "warn", 0, 0)), segment()])).toBeNull();
    expect(mergeSegments([segment(issue("fence-unclosed", "warn", 0, 0)), segment()])).toBeNull();
    expect(mergeSegments([segment(), segment(issue("fence-unclosed", "warn", 4, 0))])?.issues).toHaveLength(1);
  });
});
