/**
 * Applies the document check's fixes until nothing is left to fix.
 * (Placeholder body: the full pass loop lands with the check rules.)
 */
export function repairDocument(text: string): string {
  return text;
}
