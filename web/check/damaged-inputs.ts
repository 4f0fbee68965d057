// Texts that give the document check work on every line: a fence, a table
// row, a note or a finding on each, repeated up to about the asked size.
// Shared by the check's shape tests and the hostile-input benchmark.
import { repeat, type HostileInput } from "@/render/__tests__/hostile-inputs";

export const damagedInputs: readonly HostileInput[] = [
  { name: "inner fences", make: repeat("```js\n```js\n```\n") },
  { name: "markdown fences", make: repeat("```md\n```js\n```\n```\n") },
  { name: "fences in items", make: repeat("- ```\n") },
  { name: "fences in quotes", make: repeat("> ```js\n") },
  // Each opener holds another and closes at once, yet counting depth closes
  // it only at the run of closers at the end: far past the plain close.
  { name: "reopened fences", make: (size) => repeat("```js\n```py\n```\n")(size / 2) + repeat("```\n")(size / 2) },
  { name: "reopened in quotes", make: (size) => repeat("> ```js\n> ```py\n> ```\n")(size / 2) + repeat("> ```\n")(size / 2) },
  { name: "unclosed fence", make: (size) => "```\n" + repeat("\n# h\n")(size) },
  { name: "ragged table", make: (size) => "| a | b |\n|---|---|\n" + repeat("| 1 | 2 | 3 |\n| 4 |\n")(size) },
  { name: "broken tables", make: repeat("| a | b |\n|---|\n\n") },
  { name: "note references", make: (size) => repeat("x[^1] [^2]\n")(size) + "\n[^1]: y\n" },
  { name: "note definitions", make: repeat("[^a]: b\n") },
  { name: "sandbox images", make: repeat("![a](sandbox:x.png)\n") },
  { name: "citation markers", make: repeat("x 【4†source】\n") },
  { name: "tracking tags", make: repeat("[a](http://x?utm_source=chatgpt.com)\n") },
  { name: "html lines", make: repeat("<div>\n| a |\n|---|\n") },
  { name: "code spans", make: repeat("`a ![x](sandbox:y) ``\n") },
];
