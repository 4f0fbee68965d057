// Reads fixture files of the form used by markdown-it plug-ins: a line ".",
// the Markdown, a line ".", the expected HTML, a line ".". Other lines are
// titles and comments.
import fs from "node:fs";

export interface Fixture {
  line: number;
  input: string;
  output: string;
}

export function readFixtures(path: string): Fixture[] {
  const lines = fs.readFileSync(path, "utf8").split("\n");
  const fixtures: Fixture[] = [];
  let i = 0;
  while (i < lines.length) {
    if (lines[i] !== ".") {
      i++;
      continue;
    }
    const line = i + 1;
    const input: string[] = [];
    for (i++; i < lines.length && lines[i] !== "."; i++) input.push(lines[i]);
    const output: string[] = [];
    for (i++; i < lines.length && lines[i] !== "."; i++) output.push(lines[i]);
    i++;
    fixtures.push({ line, input: input.join("\n"), output: output.join("\n") + "\n" });
  }
  return fixtures;
}
