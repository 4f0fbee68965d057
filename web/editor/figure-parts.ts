// A figure block split into the lines around its source (fence or "$$"
// lines) and the source itself, and what lies under a point of its drawing.

export type FigureKind = "diagram" | "math" | "html";

/** Language of the code pane per figure kind. */
export const figureKinds: Readonly<Record<FigureKind, string>> = { diagram: "mermaid", math: "tex", html: "html" };

export interface FigureParts {
  head: string;
  body: string;
  tail: string;
}

const diagramSplit = /^([^\n]*\n)([\s\S]*?)(\n?[^\n]*)$/;
const mathSplit = /^(\s*(?:\$\$|\\\[)[ \t]*\n?)([\s\S]*?)(\n?[ \t]*(?:\$\$|\\\])[^\n]*)$/;

export function splitFigure(kind: FigureKind, text: string): FigureParts {
  const pattern = kind === "diagram" ? diagramSplit : kind === "math" ? mathSplit : null;
  const m = pattern?.exec(text);
  if (!m) return { head: "", body: text, tail: "" };
  return { head: m[1], body: m[2], tail: m[3] };
}

/** The label text of an SVG text element: its direct tspans joined, else its text. */
export function svgLabelText(text: Element): string {
  const spans = Array.from(text.children).filter((c) => c.tagName.toLowerCase() === "tspan");
  if (spans.length > 1) return spans.map((s) => (s.textContent ?? "").trim()).join(" ").trim();
  return (text.textContent ?? "").trim();
}

/** The SVG text element under an element of a drawing, or null. */
export function svgTextAt(element: Element): Element | null {
  if (!element.closest("svg")) return null;
  const text = element.closest("text");
  if (text) return text;
  for (let g = element.closest("g"); g; g = g.parentElement?.closest("g") ?? null) {
    const texts = g.querySelectorAll("text");
    if (texts.length === 1) return texts[0];
    if (texts.length > 1) return null;
  }
  return null;
}
