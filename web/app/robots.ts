import type { MetadataRoute } from "next";
import { siteConfig } from "@/core/site-config";
import { robotsFile } from "@/site/crawl";

export const dynamic = "force-static";

export default function robots(): MetadataRoute.Robots {
  return robotsFile(siteConfig);
}
