// The head metadata every page carries (server side only: it reads the
// images to put their content hash into their addresses, so a changed image
// is never served from a stale cache).
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import path from "node:path";
import type { Metadata, Viewport } from "next";
import { siteConfig, type SiteConfig } from "@/core/site-config";
import { THEME_COLOR } from "./crawl";

const publicDir = path.join(process.cwd(), "public");

/** A short hash of a public file's bytes; empty when the file cannot be read. */
export function contentHash(file: string): string {
  try {
    return createHash("sha256").update(readFileSync(path.join(publicDir, file))).digest("hex").slice(0, 16);
  } catch {
    return "";
  }
}

function hashed(file: string): string {
  const hash = contentHash(file);
  return hash ? `/${file}?${hash}` : `/${file}`;
}

export const viewport: Viewport = {
  width: "device-width",
  initialScale: 1,
  viewportFit: "cover",
  themeColor: THEME_COLOR,
};

export const ROBOTS = "index, follow, max-video-preview:-1, max-image-preview:large, max-snippet:-1";

export function defaultTitle(site: SiteConfig = siteConfig): string {
  return `${site.name}: open, fix and export Markdown on Linux`;
}

/** What every page shares: names, manifest, robots, icons and the social card. */
export function baseMetadata(site: SiteConfig = siteConfig): Metadata {
  const ogImage = {
    url: `${site.url}${hashed("opengraph-image.png")}`,
    type: "image/png",
    width: 1200,
    height: 630,
  };
  return {
    metadataBase: new URL(site.url),
    title: defaultTitle(site),
    description: site.description,
    applicationName: site.name,
    manifest: "/manifest.webmanifest",
    robots: ROBOTS,
    formatDetection: { telephone: false },
    icons: {
      icon: [{ url: hashed("icon.png"), type: "image/png", sizes: "512x512" }],
      apple: [{ url: hashed("apple-icon.png"), type: "image/png", sizes: "180x180" }],
    },
    openGraph: {
      title: defaultTitle(site),
      description: site.description,
      siteName: site.name,
      locale: "en_US",
      type: "website",
      images: [ogImage],
    },
    twitter: {
      card: "summary_large_image",
      title: defaultTitle(site),
      description: site.description,
      images: [ogImage.url],
    },
  };
}

export interface PageMeta {
  title: string;
  description: string;
  /** The page's path ("/" for the landing page); none for a page without a canonical address. */
  path: string | null;
  /** Title without the " · name" suffix, for the social titles. */
  socialTitle?: string;
}

export function canonicalOf(site: SiteConfig, pagePath: string): string {
  return pagePath === "/" ? site.url : `${site.url}${pagePath}`;
}

/** A page's own metadata over the shared one. */
export function pageMetadata(page: PageMeta, site: SiteConfig = siteConfig): Metadata {
  const base = baseMetadata(site);
  const social = page.socialTitle ?? page.title;
  return {
    ...base,
    title: page.title,
    description: page.description,
    alternates: page.path == null ? undefined : { canonical: canonicalOf(site, page.path) },
    openGraph: { ...base.openGraph, title: social, description: page.description, url: page.path == null ? undefined : canonicalOf(site, page.path) },
    twitter: { ...base.twitter, title: social, description: page.description },
  };
}

export const APP_TITLE_PHRASE = "Markdown reader and editor in your browser";
export const APP_DESCRIPTION =
  "Open or paste a Markdown file, fix broken tables, code fences and citations, and check every PDF page before you export. Runs in your browser; files stay on your computer.";

export function landingMetadata(site: SiteConfig = siteConfig): Metadata {
  return pageMetadata({ title: `${site.name}: open, fix and export Markdown files`, description: site.description, path: "/" }, site);
}

export function appMetadata(site: SiteConfig = siteConfig): Metadata {
  return pageMetadata({ title: `${APP_TITLE_PHRASE} · ${site.name}`, description: APP_DESCRIPTION, path: "/app" }, site);
}

export const GUIDE_TITLE = "How to export Markdown to PDF without cutting off tables";
export const GUIDE_DESCRIPTION =
  "Check wide Markdown tables, missing images and diagrams before exporting a PDF on Linux. Use the page inspector to find and fix the affected page.";

export function guideMetadata(site: SiteConfig = siteConfig): Metadata {
  const base = pageMetadata(
    { title: `${GUIDE_TITLE} · ${site.name}`, description: GUIDE_DESCRIPTION, path: "/guides/markdown-to-pdf-without-cut-off-tables", socialTitle: GUIDE_TITLE },
    site,
  );
  return {
    ...base,
    openGraph: {
      title: GUIDE_TITLE,
      description: GUIDE_DESCRIPTION,
      url: canonicalOf(site, "/guides/markdown-to-pdf-without-cut-off-tables"),
      type: "article",
    },
  };
}

/** The framework adds its own "noindex" robots line to the not-found page. */
export function notFoundMetadata(site: SiteConfig = siteConfig): Metadata {
  return { ...baseMetadata(site), alternates: undefined };
}
