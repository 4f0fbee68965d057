import type { MetadataRoute } from "next";
import { siteConfig } from "@/core/site-config";
import { webManifest } from "@/site/crawl";

export const dynamic = "force-static";

export default function manifest(): MetadataRoute.Manifest {
  return webManifest(siteConfig);
}
