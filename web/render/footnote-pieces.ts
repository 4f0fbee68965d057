// Footnotes for a parse a piece at a time. The whole parse reads every
// definition before it resolves any reference, numbers notes by their first
// reference and lists them at the end. Here the labels that may be defined
// are found first with one search of the text; each piece is parsed with
// them as defined and with its definitions left in its tokens; the kept part
// of each piece is then numbered again from the notes of the pieces before
// it, in the order the whole parse reads references, and the list is drawn
// once at the end. A label looked defined but never defined that was used
// makes the pieces differ from the whole parse, which `exact` tells.
import type { Token } from "markdown-it";
import { takeDefinitions, type FootnoteEnv } from "./footnote-tail";
import { footnoteListTokens } from "./engine";

/** "[^label]:" anywhere: every label a definition may have, and some more. */
const DEFINITION = /\[\^([^\] \n]+)\]:/g;

type Note = { label?: string; count: number };

export class PieceFootnotes {
  /** Every label that may be defined, as the plug-in keys it. */
  private readonly maybe: Record<string, number> = {};
  private readonly ids = new Map<string, number>();
  private readonly list: Note[] = [];
  private readonly bodies = new Map<string, Token[]>();
  private readonly defined = new Set<string>();

  constructor(source: string) {
    DEFINITION.lastIndex = 0;
    for (let m = DEFINITION.exec(source); m; m = DEFINITION.exec(source)) this.maybe[`:${m[1]}`] = -1;
  }

  /** The footnote part of a piece's env. */
  env(): FootnoteEnv {
    return { refs: Object.create(this.maybe) as Record<string, number>, keep: true };
  }

  /** Whether a piece parsed with `env` holds what the pieces cannot stand for (an inline note). */
  static inlineNote(env: FootnoteEnv): boolean {
    return env.list?.some((n) => n.label === undefined) ?? false;
  }

  /** Takes the definitions out of a piece's kept tokens and numbers its references after those of the pieces before. */
  take(tokens: Token[]): void {
    const taken = takeDefinitions(tokens);
    // Definitions and references in the order the whole parse reads them.
    let next = 0;
    for (let i = 0; i < tokens.length; i++) {
      while (next < taken.length && taken[next].at <= i) this.define(taken[next++]);
      this.number(tokens[i]);
    }
    while (next < taken.length) this.define(taken[next++]);
  }

  private define(d: { label: string; body: Token[] }): void {
    this.defined.add(d.label);
    this.bodies.set(d.label, d.body);
    for (const t of d.body) this.number(t);
  }

  private number(token: Token): void {
    if (token.type !== "inline" || !token.children) return;
    this.numberAll(token.children);
  }

  private numberAll(children: readonly Token[]): void {
    for (const c of children) {
      if (c.children) this.numberAll(c.children);
      if (c.type !== "footnote_ref") continue;
      const label = String((c.meta as { label: string }).label);
      let id = this.ids.get(label);
      if (id === undefined) {
        id = this.list.length;
        this.list.push({ label, count: 0 });
        this.ids.set(label, id);
      }
      c.meta = { id, subId: this.list[id].count++, label };
    }
  }

  /** Whether the pieces read the notes as the whole parse does: every label used was defined, every one defined was looked for. */
  exact(): boolean {
    for (const label of this.ids.keys()) if (!this.defined.has(label)) return false;
    for (const label of this.defined) if (!(`:${label}` in this.maybe)) return false;
    return true;
  }

  /** The footnote list's tokens, or null when no note was referenced. */
  listTokens(): Token[] | null {
    return this.list.length > 0 ? footnoteListTokens(this.list, this.bodies) : null;
  }
}
