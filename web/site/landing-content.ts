// The landing page's words and lists. Kept apart from the markup so the
// structured data repeats the questions word for word.
import { siteConfig } from "@/core/site-config";

export const PLATFORM = "Linux";

export const hero = {
  chipTag: "NEW",
  chip: "One download for every Linux desktop",
  heading: "Drafts from AI assistants, ready to send.",
  lede: `Open a .md file or paste one in. ${siteConfig.name} shows it as a clean document with nothing around it, repairs the tables, code blocks and citations a chat broke, and shows every PDF page before you export.`,
  download: `Download for ${PLATFORM}`,
  web: "Open the web version",
  notes: ["GNOME, KDE and more", "Works offline", "Nothing is uploaded"],
} as const;

export const demoCaption =
  "This is the real editor · click a paragraph to edit it, reach the left edge for chapters and the right edge for the menu";

/** The ten marks of the marquee: the image under /brands/ and the tool's name. */
export interface ToolMark {
  file: string;
  name: string;
}

export const marqueeLabel = "Paste from wherever the draft was written";

export const toolMarks: readonly ToolMark[] = [
  { file: "chatgpt", name: "ChatGPT" },
  { file: "claude", name: "Claude" },
  { file: "gemini", name: "Gemini" },
  { file: "perplexity", name: "Perplexity" },
  { file: "copilot", name: "Copilot" },
  { file: "cursor", name: "Cursor" },
  { file: "codex", name: "Codex" },
  { file: "notion", name: "Notion" },
  { file: "obsidian", name: "Obsidian" },
  { file: "github", name: "GitHub" },
];

export const markSrc = (mark: ToolMark) => `/brands/${mark.file}.svg`;

export interface TourItem {
  id?: string;
  kicker: string;
  heading: string;
  text: string;
  ticks: readonly string[];
  link?: { href: string; label: string };
  shot: { src: string; alt: string; address: string };
}

export const SHOT_WIDTH = 2480;
export const SHOT_HEIGHT = 1532;

export const tourItems: readonly TourItem[] = [
  {
    kicker: "One calm canvas",
    heading: "It opens as a document, not as code.",
    text: "Headings, tables, diagrams, formulas and callouts read as a finished page. The Markdown is still there, one click away, for the one block you want to change.",
    ticks: [
      "Click a block to see its Markdown, Esc to finish",
      "Ctrl+/ switches the whole file to source",
      "Chapters at the left edge, the menu at the right, nothing in between",
    ],
    link: { href: "/app", label: "Try it in your browser" },
    shot: {
      src: "/shots/canvas.webp",
      alt: "A quarterly plan open in the editor: a title, a status line, a table of regions and a note, set as a clean page.",
      address: "/app",
    },
  },
  {
    id: "checks-tour",
    kicker: "Repaired on open",
    heading: "The formatting is fixed before you see it.",
    text: "Assistants nest code fences, drop table cells and leave citation markers behind. Those are repaired as the document opens, so the first thing you see is the document as it was meant to look. The words are never changed.",
    ticks: [
      "Nothing to review and nothing to click",
      "The file on disk changes only when you save",
      "Type, size, line width and theme are yours to set",
    ],
    shot: {
      src: "/shots/fixes.webp",
      alt: "A code block that held another code block, shown whole after the repair, in the dark theme with a serif face.",
      address: "/app",
    },
  },
  {
    id: "pdf",
    kicker: "PDF inspector",
    heading: "See every page before you send it.",
    text: "The document is laid out on real pages at the paper size you send. Each page that cuts something off is marked, with the block that caused it.",
    ticks: [
      "Clipped columns, oversized diagrams and missing images, page by page",
      "Jump from the bad page to the block that caused it",
      "Presets for a client report, a research brief and an SEO audit",
      "Links stay clickable in the PDF",
    ],
    shot: {
      src: "/shots/inspector.webp",
      alt: "The PDF inspector: the plan laid out on A4 pages side by side, with the page findings beside them.",
      address: "/app",
    },
  },
  {
    kicker: "Library",
    heading: "Everything you open, in one place.",
    text: "Every file you open and every draft you paste is kept in a library on this computer, with folders and a search through names and text.",
    ticks: [
      "Files on disk and pasted drafts side by side",
      "Folders for clients or projects",
      "Search names and the text of every document",
    ],
    shot: {
      src: "/shots/library.webp",
      alt: "The library: documents shown as small pages in a grid, with folders in the sidebar.",
      address: "/app#documents",
    },
  },
];

export const checksHead = { kicker: "What it checks", heading: "The things assistants get wrong." };

export const checks: readonly { title: string; text: string }[] = [
  { title: "Nested code fences", text: "A fence inside a fence of the same length is lengthened, so the inner example stays inside." },
  { title: "Unclosed and wrapped fences", text: "A fence left open at the end is closed, and a document wrapped whole in one fence is unwrapped." },
  { title: "Tables that do not render", text: "A table without its divider row, or glued to the paragraph above, becomes a table again." },
  { title: "Uneven tables", text: "Rows with missing or extra cells are evened out to the header, so no column slides." },
  { title: "Images that never existed", text: "Pictures that point into the assistant's sandbox, where no one else can reach them, are found before they leave a blank hole in the PDF." },
  { title: "Mermaid that will not draw", text: "A diagram that fails to draw shows its source and the error, not an empty box." },
  { title: "Math in brackets", text: "Formulas written between \\( \\) and \\[ \\] are set as math like those between dollar signs." },
  { title: "Citations", text: "Markers such as 【4†source】 left behind by a chat are removed from the copy on screen." },
  { title: "Tracking tags", text: "utm_source tags added by the assistant are stripped, so a client does not see where a link was copied from." },
  { title: "Pages before the PDF", text: "Every page is laid out first; a clipped column, a tall diagram or a missing image is flagged on its page." },
];

export const compareHead = {
  kicker: "In short",
  heading: "A preview shows the file. This gets it ready.",
  lede: "What happens to the usual problems in a plain Markdown preview, and what happens here.",
  caption: `A plain Markdown preview compared with ${siteConfig.name}`,
  columns: ["A plain preview", siteConfig.name],
};

export const compareRows: readonly [string, string, string][] = [
  ["A code block inside a code block", "Breaks at the inner fence; the rest of the file turns into code", "Repaired on open, shown whole"],
  ["A table wider than the page", "Cut off at the page edge in the PDF", "Flagged on its page, with fit and landscape options"],
  ["Citation markers from the chat", "Printed as they are", "Removed from the copy on screen"],
  ["Remote images", "Loaded as soon as the file opens", "Off until you load them for the document"],
  ["Editing", "A second pane of raw text", "In place, one block at a time"],
  ["The window", "Toolbars and panes around the text", "The document alone; panels wait at the edges"],
  ["Your source file", "Unchanged", "Unchanged until you save"],
];

export const downloadHead = { kicker: "Download", heading: `On your ${PLATFORM} desktop, or in a browser tab.` };

export interface DownloadCard {
  title: string;
  pill: string;
  note: string;
  ticks: readonly string[];
  button: { href: string; label: string };
  featured?: boolean;
}

export const downloadCards: readonly DownloadCard[] = [
  {
    title: `${PLATFORM} app`,
    pill: "Native",
    note: `Version ${siteConfig.version} · GTK 3 and WebKitGTK · x86-64 and ARM64`,
    ticks: [
      "Double-click any .md file in your file manager",
      "Writes the PDF file directly, no print dialog",
      "Notices when another app changes the file",
      "Local images next to the document",
    ],
    button: { href: siteConfig.downloads.universal, label: "Download the .tar.gz" },
    featured: true,
  },
  {
    title: "Web version",
    pill: "No install",
    note: "Chrome, Safari, Edge or Firefox on any computer",
    ticks: [
      "The same editor, checks and PDF inspector",
      "Files are read in your browser, not uploaded",
      "Drafts are kept in this browser",
      "PDF through the browser’s Save as PDF",
    ],
    button: { href: "/app", label: "Open the web version" },
  },
];

export const faqHead = { kicker: "Questions", heading: "Before you open your first file." };

export const faqItems: readonly { question: string; answer: string }[] = [
  {
    question: `How do I open a .md file on ${PLATFORM}?`,
    answer: `Double-click it in your file manager, or drop it on the ${siteConfig.name} window, or press Ctrl+O. In the web version, choose Open file or drop the file on the page.`,
  },
  {
    question: "Does it only show Markdown, or can I edit it too?",
    answer: "Both. Documents open for reading; click any block to edit its Markdown in place, or press Ctrl+/ to edit the whole file as text.",
  },
  {
    question: "Does it change my Markdown when I only read it?",
    answer: "No. Repairs are made in the copy on screen. The file on disk changes only when you save.",
  },
  {
    question: "What does it fix in AI-generated Markdown?",
    answer: "Nested and unclosed code fences, tables that do not render or have uneven rows, citation markers, tracking tags in links and footnote references without a definition. The words themselves are never changed.",
  },
  {
    question: "How does Markdown to PDF work?",
    answer: "The PDF inspector lays the document out on A4 or Letter pages with the preset you choose and marks every page that cuts something off. The desktop app writes the PDF file directly; the web version uses the browser’s Save as PDF.",
  },
  {
    question: "Does it render Mermaid diagrams, math and code?",
    answer: "Yes, offline: Mermaid flowcharts and sequence diagrams, formulas between dollar signs or brackets, and highlighted code in the common languages.",
  },
  {
    question: "Which Linux desktops does it run on?",
    answer: "Any desktop with GTK 3 and WebKitGTK 4.1: GNOME, KDE Plasma, Xfce and others, on x86-64 and ARM64.",
  },
  {
    question: "Where do my documents go?",
    answer: "Nowhere. Files stay where they are on your computer, and pasted drafts are kept in a library on this computer. Nothing is uploaded.",
  },
];

export const closing = {
  heading: "From rough draft to a PDF you would send.",
  lede: "Open the file, read it, check the pages. It takes a couple of minutes, and the words you did not touch stay exactly as they were.",
  note: "Nothing is uploaded: your documents stay on your computer",
};

/** The two structured-data records of the landing page. */
export function landingJsonLd(site = siteConfig): [object, object] {
  return [
    {
      "@context": "https://schema.org",
      "@type": "SoftwareApplication",
      name: site.name,
      applicationCategory: "ProductivityApplication",
      operatingSystem: `${PLATFORM}, Web`,
      softwareVersion: site.version,
      description: site.description,
      url: site.url,
      processorRequirements: "x86-64 or ARM64",
    },
    {
      "@context": "https://schema.org",
      "@type": "FAQPage",
      mainEntity: faqItems.map((item) => ({
        "@type": "Question",
        name: item.question,
        acceptedAnswer: { "@type": "Answer", text: item.answer },
      })),
    },
  ];
}

/** JSON for a script element: a "<" can never close the element early. */
export function jsonForScript(value: unknown): string {
  return JSON.stringify(value).replace(/</g, "\\u003c");
}
