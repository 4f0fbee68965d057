// A code block's parts (fence, front matter or indented code) and the block
// rebuilt from edited code. The fence grows when the code holds a fence run
// as long as it, so the block never closes early. Pure.

export type CodeBlockKind = "fence" | "front" | "indented";

export interface CodeBlockParts {
  kind: CodeBlockKind;
  /** The fence line's leading white space; four spaces for indented code. */
  indent: string;
  /** The fence run ("```", "~~~~", …), "---" for front matter, else empty. */
  mark: string;
  /** The text after the fence run, trimmed. */
  info: string;
  code: string;
}

const fencePattern = /^(\s*)(`{3,}|~{3,})(.*)$/;

function closes(line: string, mark: string): boolean {
  const t = line.trim();
  return t.length >= mark.length && [...t].every((c) => c === mark[0]);
}

/**
 * Splits a block text. `kind` is the block's parsed kind when known: only a
 * block the parser calls a fence or front matter is read as one, so indented
 * code that starts with "```" or "---" stays indented code.
 */
export function parseCodeBlock(text: string, kind?: string): CodeBlockParts {
  const lines = text.split("\n");
  const fence = fencePattern.exec(lines[0]);
  const indentedBlock = kind === "code" && /^( {4}|\t)/.test(lines[0]);
  if (fence && kind !== "frontmatter" && !indentedBlock) {
    const [, indent, mark, info] = fence;
    const closed = lines.length > 1 && closes(lines[lines.length - 1], mark);
    const body = lines.slice(1, closed ? -1 : undefined);
    const code = body.map((l) => (l.startsWith(indent) ? l.slice(indent.length) : l.replace(/^\s+/, ""))).join("\n");
    return { kind: "fence", indent, mark, info: info.trim(), code };
  }
  if (lines[0].trim() === "---" && !indentedBlock) {
    return { kind: "front", indent: "", mark: "---", info: "", code: lines.slice(1, -1).join("\n") };
  }
  return {
    kind: "indented",
    indent: "    ",
    mark: "",
    info: "",
    code: lines.map((l) => l.replace(/^( {4}|\t)/, "")).join("\n"),
  };
}

/** The longest run of three or more `char` at the start of a code line. */
function longestRun(code: string, char: string): number {
  let best = 0;
  const run = new RegExp(`^\\s*(\\${char}{3,})`);
  for (const line of code.split("\n")) {
    const m = run.exec(line);
    if (m) best = Math.max(best, m[1].length);
  }
  return best;
}

/** The whole block for edited code and info. */
export function rebuildCodeBlock(parts: CodeBlockParts, code: string, info: string): string {
  const lines = code.split("\n").map((l) => (l ? parts.indent + l : l));
  if (parts.kind === "indented") return lines.join("\n");
  if (parts.kind === "front") return ["---", ...lines, "---"].join("\n");
  const char = parts.mark[0];
  const r = longestRun(code, char);
  const fence = r >= parts.mark.length ? char.repeat(r + 1) : parts.mark;
  return [parts.indent + fence + info, ...lines, parts.indent + fence].join("\n");
}
