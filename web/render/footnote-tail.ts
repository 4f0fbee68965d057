// The footnote plug-in's tail rule, rebuilt to run in linear time. The
// published rule appends each footnote with `tokens.concat`, copying the whole
// token list once per footnote, which takes seconds on long drafts with many
// notes. Output is token for token the same.
import type { StateCore, Token } from "markdown-it";

/** What the footnote plug-in keeps in the env. */
export interface FootnoteEnv {
  refs?: Record<string, number>;
  list?: Array<{ label?: string; content?: string; tokens?: Token[]; count: number }>;
}

interface FootnoteMeta {
  label?: string;
}

export function footnoteTail(state: StateCore): void {
  const env = state.env as { footnotes?: FootnoteEnv };
  if (!env.footnotes) return;

  const list = env.footnotes.list;

  // Move the definitions' tokens out of the stream, compacting it in place.
  const refTokens = new Map<string, Token[]>();
  const tokens = state.tokens;
  let write = 0;
  let current: Token[] | null = null;
  let currentLabel = "";
  for (let read = 0; read < tokens.length; read++) {
    const token = tokens[read];
    if (token.type === "footnote_reference_open") {
      current = [];
      currentLabel = String((token.meta as FootnoteMeta).label);
      continue;
    }
    if (token.type === "footnote_reference_close") {
      if (current) refTokens.set(currentLabel, current);
      current = null;
      continue;
    }
    if (current) current.push(token);
    else tokens[write++] = token;
  }
  tokens.length = write;
  if (!list) return;
  const out = state.tokens;
  out.push(new state.Token("footnote_block_open", "", 1));

  for (let i = 0; i < list.length; i++) {
    const note = list[i];
    const open = new state.Token("footnote_open", "", 1);
    open.meta = { id: i, label: note.label };
    out.push(open);

    if (note.tokens) {
      const paragraphOpen = new state.Token("paragraph_open", "p", 1);
      paragraphOpen.block = true;
      const inline = new state.Token("inline", "", 0);
      inline.children = note.tokens;
      inline.content = note.content ?? "";
      const paragraphClose = new state.Token("paragraph_close", "p", -1);
      paragraphClose.block = true;
      out.push(paragraphOpen, inline, paragraphClose);
    } else if (note.label) {
      const body = refTokens.get(note.label);
      if (body) for (const token of body) out.push(token);
    }

    const lastParagraph = out[out.length - 1].type === "paragraph_close" ? (out.pop() as Token) : null;
    const anchors = note.count > 0 ? note.count : 1;
    for (let j = 0; j < anchors; j++) {
      const anchor = new state.Token("footnote_anchor", "", 0);
      anchor.meta = { id: i, subId: j, label: note.label };
      out.push(anchor);
    }
    if (lastParagraph) out.push(lastParagraph);
    out.push(new state.Token("footnote_close", "", -1));
  }
  out.push(new state.Token("footnote_block_close", "", -1));
}
