// The guide article as data: a title, then sections of a heading and a
// paragraph (the first section has no heading of its own), then the call.
import { GUIDE_TITLE } from "./metadata";

export interface GuideSection {
  heading: string | null;
  text: string;
}

export const guideTitle = GUIDE_TITLE;

export const guideSections: readonly GuideSection[] = [
  {
    heading: null,
    text: "Open the Markdown file and preview the PDF at the page size you intend to send. A table that fits a scrolling browser window can still lose its last column on a printed page.",
  },
  {
    heading: "Find the column that disappears",
    text: "Compare the header row in the source with the same row in the PDF inspector. For a quote with quantity, unit price and line total, check that the final total appears on every relevant page. The inspector links a clipped table back to its source block.",
  },
  {
    heading: "Fit the table to the page",
    text: "Use the fit or landscape option for the affected table and preview it again. If the text becomes too small, shorten long headings or split the table into two smaller tables in the source. Match each row with the original before saving.",
  },
  {
    heading: "Check the exported file",
    text: "Review the pages that contain diagrams and images, then export. Open the PDF and check the rightmost column, the last row and any page breaks. Keep the Markdown file so you can make the next revision.",
  },
];

export const guideCall = { href: "/app", label: "Open your file in the editor" };

/** Anchor ids for the section headings, so they can be linked to. */
export function slugOf(heading: string): string {
  return heading
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "");
}
