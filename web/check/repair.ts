/**
 * Applies the document check's fixes pass after pass until nothing is left to
 * fix. Only the lines a fix names are replaced; the words are never touched.
 */
import { lineCount } from "@/render/lines";
import { applyLineEdits, checkDocument, type IssueFix, type LineEdit } from "./rules";

export const MAX_PASSES = 20;

/**
 * The edits one pass applies: each fix in the given order unless one of its
 * edits meets an edit already taken, closed intervals [start, end]: same,
 * overlapping and adjacent lines meet, and so does an insertion with an edit
 * that starts or ends at its line. The edits of one fix are not compared with
 * each other.
 */
export function takeFixes(fixes: readonly IssueFix[], lines: number): LineEdit[] {
  // Lines covered by the closed intervals of the edits taken so far.
  const taken = new Uint8Array(lines + 2);
  const meets = (e: LineEdit) => {
    for (let i = e.start; i <= e.end; i++) if (taken[i]) return true;
    return false;
  };
  const edits: LineEdit[] = [];
  for (const fix of fixes) {
    if (fix.edits.some(meets)) continue;
    for (const e of fix.edits) {
      for (let i = e.start; i <= e.end; i++) taken[i] = 1;
      edits.push(e);
    }
  }
  return edits;
}


/**
 * Returns the text with every fix applied, pass after pass (see `takeFixes`).
 * Pure; an empty text comes back empty.
 */
export function repairDocument(text: string): string {
  let current = text;
  for (let pass = 0; pass < MAX_PASSES; pass++) {
    const { issues } = checkDocument(current);
    if (issues.length === 0) break;
    current = applyLineEdits(current, takeFixes(issues.map((i) => i.fix), lineCount(current)));
  }
  return current;
}
