// The footnote plug-in's tail rule, rebuilt to run in linear time. The
// published rule appends each footnote with `tokens.concat`, copying the whole
// token list once per footnote, which takes seconds on long drafts with many
// notes. Output is token for token the same.
import type { StateCore, Token } from "markdown-it";

/** What the footnote plug-in keeps in the env. */
export interface FootnoteEnv {
  refs?: Record<string, number>;
  list?: Array<{ label?: string; content?: string; tokens?: Token[]; count: number }>;
  /** Definitions stay in the stream and no list is added: the caller gathers them over several parses. */
  keep?: boolean;
}

interface FootnoteMeta {
  label?: string;
}

export function footnoteTail(state: StateCore): void {
  const env = state.env as { footnotes?: FootnoteEnv };
  if (!env.footnotes || env.footnotes.keep) return;
  const bodies = new Map<string, Token[]>();
  for (const d of takeDefinitions(state.tokens)) bodies.set(d.label, d.body);
  const list = env.footnotes.list;
  if (list) appendFootnoteList(state.tokens, list, bodies, state.Token);
}

/** One footnote definition taken out of a token stream: `at` is where it stood in what is left. */
export interface TakenDefinition {
  label: string;
  body: Token[];
  at: number;
}

/** Moves the definitions' tokens out of the stream, compacting it in place; in stream order. */
export function takeDefinitions(tokens: Token[]): TakenDefinition[] {
  const taken: TakenDefinition[] = [];
  let write = 0;
  let current: Token[] | null = null;
  let currentLabel = "";
  let at = 0;
  for (let read = 0; read < tokens.length; read++) {
    const token = tokens[read];
    if (token.type === "footnote_reference_open") {
      current = [];
      currentLabel = String((token.meta as FootnoteMeta).label);
      at = write;
      continue;
    }
    if (token.type === "footnote_reference_close") {
      if (current) taken.push({ label: currentLabel, body: current, at });
      current = null;
      continue;
    }
    if (current) current.push(token);
    else tokens[write++] = token;
  }
  tokens.length = write;
  return taken;
}

/** Appends the footnote list: each note of `list` with its definition's body (the last one per label). */
export function appendFootnoteList(
  out: Token[],
  list: NonNullable<FootnoteEnv["list"]>,
  refTokens: ReadonlyMap<string, Token[]>,
  TokenClass: StateCore["Token"],
): void {
  out.push(new TokenClass("footnote_block_open", "", 1));

  for (let i = 0; i < list.length; i++) {
    const note = list[i];
    const open = new TokenClass("footnote_open", "", 1);
    open.meta = { id: i, label: note.label };
    out.push(open);

    if (note.tokens) {
      const paragraphOpen = new TokenClass("paragraph_open", "p", 1);
      paragraphOpen.block = true;
      const inline = new TokenClass("inline", "", 0);
      inline.children = note.tokens;
      inline.content = note.content ?? "";
      const paragraphClose = new TokenClass("paragraph_close", "p", -1);
      paragraphClose.block = true;
      out.push(paragraphOpen, inline, paragraphClose);
    } else if (note.label) {
      const body = refTokens.get(note.label);
      if (body) for (const token of body) out.push(token);
    }

    const lastParagraph = out[out.length - 1].type === "paragraph_close" ? (out.pop() as Token) : null;
    const anchors = note.count > 0 ? note.count : 1;
    for (let j = 0; j < anchors; j++) {
      const anchor = new TokenClass("footnote_anchor", "", 0);
      anchor.meta = { id: i, subId: j, label: note.label };
      out.push(anchor);
    }
    if (lastParagraph) out.push(lastParagraph);
    out.push(new TokenClass("footnote_close", "", -1));
  }
  out.push(new TokenClass("footnote_block_close", "", -1));
}
