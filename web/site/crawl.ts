// The web-app manifest and the two crawler files, as data. The app folder's
// manifest.ts, robots.ts and sitemap.ts hand these to the framework, which
// writes /manifest.webmanifest, /robots.txt and /sitemap.xml.
import type { MetadataRoute } from "next";
import type { SiteConfig } from "@/core/site-config";

export const THEME_COLOR = "#0a0a0a";
export const GUIDE_PATH = "/guides/markdown-to-pdf-without-cut-off-tables";

export function webManifest(site: SiteConfig): MetadataRoute.Manifest {
  return {
    name: site.name,
    short_name: site.shortName,
    description: site.description,
    start_url: "/app",
    display: "standalone",
    background_color: THEME_COLOR,
    theme_color: THEME_COLOR,
    icons: [
      { src: "/icon-192.png", sizes: "192x192", type: "image/png" },
      { src: "/icon-512.png", sizes: "512x512", type: "image/png" },
    ],
  };
}

export function robotsFile(site: SiteConfig): MetadataRoute.Robots {
  return {
    rules: { userAgent: "*", allow: "/" },
    host: site.url,
    sitemap: `${site.url}/sitemap.xml`,
  };
}

export function sitemapEntries(site: SiteConfig): MetadataRoute.Sitemap {
  return [
    { url: `${site.url}/`, changeFrequency: "weekly", priority: 1 },
    { url: `${site.url}${GUIDE_PATH}`, changeFrequency: "yearly", priority: 0.7 },
    { url: `${site.url}/app`, changeFrequency: "monthly", priority: 0.8 },
  ];
}
