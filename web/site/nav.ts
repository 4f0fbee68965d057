// Links shared by the site header, its sheet and the footer.
import { GUIDE_PATH } from "./crawl";

export interface SiteLink {
  href: string;
  label: string;
}

export const siteNav: readonly SiteLink[] = [
  { href: "/#demo", label: "Live demo" },
  { href: "/#tour", label: "Features" },
  { href: "/app", label: "Web version" },
  { href: "/#faq", label: "FAQ" },
];

export const DOWNLOAD_ANCHOR = "/#download";

export interface FooterColumn {
  title: string;
  links: readonly SiteLink[];
}

export const footerColumns: readonly FooterColumn[] = [
  {
    title: "Product",
    links: [
      { href: "/#demo", label: "Live demo" },
      { href: "/#tour", label: "Features" },
      { href: DOWNLOAD_ANCHOR, label: "Download for Linux" },
      { href: "/app", label: "Web version" },
    ],
  },
  {
    title: "What it handles",
    links: [
      { href: "/#checks", label: "Broken code fences" },
      { href: "/#checks", label: "Uneven tables" },
      { href: "/#checks", label: "Citation markers" },
      { href: GUIDE_PATH, label: "Markdown to PDF guide" },
    ],
  },
  { title: "Help", links: [{ href: "/#faq", label: "Questions" }] },
];

export const FOOTER_BASE = "Your documents stay on your computer";
