import type { MetadataRoute } from "next";
import { siteConfig } from "@/core/site-config";
import { sitemapEntries } from "@/site/crawl";

export const dynamic = "force-static";

export default function sitemap(): MetadataRoute.Sitemap {
  return sitemapEntries(siteConfig);
}
