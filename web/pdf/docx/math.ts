// TeX to Office math: KaTeX writes MathML, mathml2omml turns it into Office
// math, and a few textual mends fix what Word refuses in that output.
import katex from "katex";
import { mml2omml } from "mathml2omml";

export const OMML_NS = "http://schemas.openxmlformats.org/officeDocument/2006/math";

/** Mends mathml2omml output so Word opens it. */
export function mendOmml(omml: string): string {
  return (
    omml
      // Argument properties it writes are not valid where it puts them.
      .replace(/<m:argPr\b[^>]*\/>|<m:argPr\b[^>]*>[\s\S]*?<\/m:argPr>/g, "")
      .replace(/<m:sty m:val="undefined"\s*\/>/g, "")
      // Office math wants m:rPr before w:rPr inside a run.
      .replace(
        /(<w:rPr\s*\/>|<w:rPr>[\s\S]*?<\/w:rPr>)(<m:rPr\s*\/>|<m:rPr>[\s\S]*?<\/m:rPr>)/g,
        (_m, wpr: string, mpr: string) => mpr + wpr,
      )
      // A position is a child element, not an attribute.
      .replace(
        /<(m:[A-Za-z]+)([^<>]*?)\s+m:pos="([^"]*)"([^<>]*?)\s*\/>/g,
        (_m, name: string, before: string, pos: string, after: string) =>
          `<${name}${before}${after}><m:pos m:val="${pos}"/></${name}>`,
      )
      .replace(/<m:grow m:val="([01])"\s*\/>/g, (_m, v: string) => `<m:grow m:val="${v === "1" ? "on" : "off"}"/>`)
  );
}

/** The MathML of a formula without annotations, or null when KaTeX wrote none. */
export function texToMathml(tex: string, display: boolean): string | null {
  const html = katex.renderToString(tex, { displayMode: display, output: "mathml", throwOnError: false, strict: false });
  const start = html.indexOf("<math");
  const end = html.lastIndexOf("</math>");
  if (start < 0 || end < start) return null;
  return html.slice(start, end + "</math>".length).replace(/<annotation\b[^>]*>[\s\S]*?<\/annotation>/g, "");
}

/**
 * Office math XML of a formula: display form wrapped in m:oMathPara, inline
 * form as one m:oMath. Null when the formula cannot be converted.
 */
export function texToOmml(tex: string, display: boolean): string | null {
  try {
    const mathml = texToMathml(tex, display);
    if (mathml === null) return null;
    const omml = mendOmml(mml2omml(mathml, { disableDecode: true }));
    if (!omml.includes("<m:oMath")) return null;
    return display ? `<m:oMathPara xmlns:m="${OMML_NS}">${omml}</m:oMathPara>` : omml;
  } catch {
    return null;
  }
}
