// Texts built to make a parser's time grow faster than their size: each
// repeats one unit up to about the asked size. Shared by the growth test and
// the benchmark.
export interface HostileInput {
  name: string;
  make: (size: number) => string;
}

/** A maker of texts that repeat `unit` up to about the asked size. */
export const repeat = (unit: string) => (size: number) => unit.repeat(Math.ceil(size / unit.length));

export const hostileInputs: readonly HostileInput[] = [
  { name: "inline dollars", make: repeat("$a ") },
  { name: "inline brackets", make: repeat("\\(a ") },
  { name: "block brackets", make: repeat("\\[a\n") },
  { name: "identical headings", make: repeat("# Same\n\n") },
  { name: "task list", make: repeat("- [ ] x\n") },
  { name: "contents markers", make: repeat("[TOC]\n") },
  { name: "footnote openers", make: (size) => repeat("[^")(size) + "\n\n[^a]: b\n" },
  { name: "inline note openers", make: (size) => repeat("^[")(size) + "\n\n[^a]: b\n" },
  { name: "nested task list", make: repeat("- [ ] x\n  - [x] y\n") },
  { name: "unclosed boxes", make: (size) => repeat("<details>\n\n")(size) + "x\n" },
  { name: "unclosed summary boxes", make: (size) => repeat("<details><summary>s</summary>\n\n")(size) + "x\n" },
  { name: "unclosed blocks", make: (size) => repeat("$$\n\n:::note\n\n\\[\n\n<div>\n\n")(size) + "x\n" },
];
