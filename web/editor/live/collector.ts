// What one rebuild of the live rendering gathers: decorations, hidden
// (atomic) ranges, the marks of inline spans, line prefixes and the classes
// and styles of each line.
import { Decoration, type WidgetType } from "@codemirror/view";
import type { EditorState, Range, SelectionRange } from "@codemirror/state";

/** [from, to, spanFrom, spanTo]: a hidden mark and the span it belongs to. */
export type SpanMark = readonly [number, number, number, number];
export type Prefix = readonly [number, number];

interface LineLook {
  classes: string[];
  styles: string[];
  attrs: Record<string, string>;
}

export class Collector {
  readonly decos: Range<Decoration>[] = [];
  readonly hidden: [number, number][] = [];
  readonly marks: SpanMark[] = [];
  readonly prefixes: Prefix[] = [];
  private readonly lines = new Map<number, LineLook>();
  private readonly ranges: readonly SelectionRange[];

  constructor(readonly state: EditorState) {
    this.ranges = state.selection.ranges;
  }

  /** An empty range strictly inside [a, b), or a selection overlapping it. */
  inside(a: number, b: number): boolean {
    return this.ranges.some((r) => (r.empty ? a < r.head && r.head < b : r.from < b && r.to > a));
  }

  touches(a: number, b: number): boolean {
    return this.ranges.some((r) => r.from <= b && r.to >= a);
  }

  /** Index of the first hidden range starting at or after `pos` (the ranges never overlap, kept sorted). */
  private hiddenIndex(pos: number): number {
    let lo = 0;
    let hi = this.hidden.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this.hidden[mid][0] < pos) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  /** Hides [a, b) (or places a widget at a when a = b); false when it overlaps hidden text. */
  hide(a: number, b: number, widget?: WidgetType, role?: { span: readonly [number, number] } | "prefix"): boolean {
    if (a === b) {
      if (widget) this.decos.push(Decoration.widget({ widget, side: -1 }).range(a));
      return true;
    }
    if (a > b) return false;
    const at = this.hiddenIndex(a);
    if ((at < this.hidden.length && this.hidden[at][0] < b) || (at > 0 && this.hidden[at - 1][1] > a)) return false;
    this.decos.push((widget ? Decoration.replace({ widget }) : Decoration.replace({})).range(a, b));
    this.hidden.splice(at, 0, [a, b]);
    if (role === "prefix") this.prefixes.push([a, b]);
    else if (role) this.marks.push([a, b, role.span[0], role.span[1]]);
    return true;
  }

  tag(a: number, b: number, tagName: string): void {
    if (a < b) this.decos.push(Decoration.mark({ tagName }).range(a, b));
  }

  cls(a: number, b: number, className: string): void {
    if (a < b) this.decos.push(Decoration.mark({ class: className }).range(a, b));
  }

  private look(lineNo: number): LineLook {
    let l = this.lines.get(lineNo);
    if (!l) {
      l = { classes: [], styles: [], attrs: {} };
      this.lines.set(lineNo, l);
    }
    return l;
  }

  lineClass(lineNo: number, ...classes: string[]): void {
    this.look(lineNo).classes.push(...classes);
  }

  lineStyle(lineNo: number, style: string): void {
    this.look(lineNo).styles.push(style);
  }

  lineAttr(lineNo: number, name: string, value: string): void {
    this.look(lineNo).attrs[name] = value;
  }

  /** Classes of every line of [from, to]. */
  linesClass(from: number, to: number, ...classes: string[]): void {
    const doc = this.state.doc;
    for (let n = doc.lineAt(from).number, last = doc.lineAt(to).number; n <= last; n++) this.lineClass(n, ...classes);
  }

  /** One line decoration per line that collected anything. */
  flushLines(): void {
    const doc = this.state.doc;
    for (const [n, l] of this.lines) {
      const attributes: Record<string, string> = { ...l.attrs };
      if (l.styles.length) attributes.style = l.styles.join(";");
      const spec: { class?: string; attributes?: Record<string, string> } = {};
      if (l.classes.length) spec.class = l.classes.join(" ");
      if (Object.keys(attributes).length) spec.attributes = attributes;
      this.decos.push(Decoration.line(spec).range(doc.line(n).from));
    }
  }
}
