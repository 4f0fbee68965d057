// Colours, fonts, page geometry, styles and numbering of the Word document.
// Units are Word's own: half-points for font sizes, twips for lengths.
import { AlignmentType, LevelFormat } from "docx";
import type { ILevelsOptions, INumberingOptions, IStylesOptions } from "docx";
import { PAPER_SIZES } from "@/pdf/settings";
import type { DocxPaper } from "./types";

export const COLOR = {
  text: "101010",
  soft: "4A4A4A",
  marker: "707070",
  rule: "DDDDDD",
  codeShade: "F7F7F7",
  inlineCodeShade: "F0F0F0",
  codeBorder: "EBEBEB",
  highlight: "FFF5BD",
  link: "0048E3",
} as const;

export const FONT = { mono: "Courier New", body: "Calibri", math: "Cambria Math" } as const;

export const PAGE_MARGIN = 1440;
export const BULLETS = ["•", "◦", "▪"] as const;
/** Twips per CSS pixel. */
export const TWIPS_PER_PX = 15;

export interface PageGeometry {
  width: number;
  height: number;
  /** Width between the margins. */
  body: number;
}

/** Portrait page size in twips (points × 20); unknown papers fall back to A4. */
export function pageGeometry(paper: DocxPaper): PageGeometry {
  const size = PAPER_SIZES[paper] ?? PAPER_SIZES.a4;
  const width = Math.round(Math.min(size.width, size.height) * 20);
  const height = Math.round(Math.max(size.width, size.height) * 20);
  return { width, height, body: width - 2 * PAGE_MARGIN };
}

export interface ToneColours {
  fill: string;
  title: string;
  text: string;
}

export const CALLOUT_TONES: Readonly<Record<string, ToneColours>> = Object.freeze({
  info: { fill: "CDF7FF", title: "002D3B", text: "01596F" },
  ok: { fill: "E6FDD4", title: "0B2500", text: "214B03" },
  magic: { fill: "EDE6FE", title: "200071", text: "3B1F9C" },
  warn: { fill: "FFF5BD", title: "332400", text: "574100" },
  danger: { fill: "FFE6E5", title: "390000", text: "7E100C" },
});

export function calloutTone(tone: string | null): ToneColours | null {
  if (!tone || !Object.prototype.hasOwnProperty.call(CALLOUT_TONES, tone)) return null;
  return CALLOUT_TONES[tone];
}

const HEADINGS: ReadonlyArray<readonly [size: number, before: number, after: number, color: string]> = [
  [50, 0, 240, COLOR.text],
  [34, 400, 120, COLOR.text],
  [26, 320, 100, COLOR.text],
  [23, 280, 80, COLOR.text],
  [20, 280, 80, COLOR.soft],
  [20, 280, 80, COLOR.soft],
];

function headingStyle(level: number) {
  const [size, before, after, color] = HEADINGS[level - 1];
  return {
    run: { font: FONT.body, bold: true, size, color },
    paragraph: { spacing: { before, after, line: 264 }, keepNext: true, keepLines: true },
  };
}

export function documentStyles(): IStylesOptions {
  return {
    default: {
      document: {
        run: { font: FONT.body, size: 22, color: COLOR.text },
        paragraph: { spacing: { after: 160, line: 288 } },
      },
      heading1: headingStyle(1),
      heading2: headingStyle(2),
      heading3: headingStyle(3),
      heading4: headingStyle(4),
      heading5: headingStyle(5),
      heading6: headingStyle(6),
    },
  };
}

/** The bullet numbering "ul" and one "olN" per ordered list, N from 1 in document order. */
export function documentNumbering(orderedStarts: readonly number[]): INumberingOptions {
  const bulletLevels: ILevelsOptions[] = [];
  for (let level = 0; level < 9; level++) {
    bulletLevels.push({
      level,
      format: LevelFormat.BULLET,
      text: BULLETS[level % 3],
      alignment: AlignmentType.LEFT,
      style: { run: { color: COLOR.marker } },
    });
  }
  return {
    config: [
      { reference: "ul", levels: bulletLevels },
      ...orderedStarts.map((start, i) => ({
        reference: `ol${i + 1}`,
        levels: [
          {
            level: 0,
            format: LevelFormat.DECIMAL,
            text: "%1.",
            start,
            alignment: AlignmentType.LEFT,
            style: { run: { color: COLOR.marker } },
          },
        ],
      })),
    ],
  };
}
