import { describe, expect, it } from "vitest";
import { makeSiteConfig } from "@/core/site-config";
import { robotsFile, sitemapEntries, webManifest } from "../crawl";

describe("site configuration", () => {
  it.each([
    // APP_URL, url, host, domain
    [undefined, "https://tolvane.app", "tolvane.app", "tolvane.app"],
    ["", "https://tolvane.app", "tolvane.app", "tolvane.app"],
    ["https://example.org//", "https://example.org", "example.org", "example.org"],
    ["https://www.example.org/", "https://www.example.org", "www.example.org", "example.org"],
    ["http://127.0.0.1:4173", "http://127.0.0.1:4173", "127.0.0.1:4173", "127.0.0.1:4173"],
    ["https://example.org/docs/", "https://example.org/docs", "example.org", "example.org"],
  ])("APP_URL %j gives url %s, host %s, domain %s", (APP_URL, url, host, domain) => {
    const site = makeSiteConfig({ APP_URL });
    expect([site.url, site.host, site.domain]).toEqual([url, host, domain]);
    expect(site.supportEmail).toBe(`support@${domain}`);
  });

  it("takes the site name from the build, else the product name; the short name and version stay", () => {
    expect(makeSiteConfig({}).name).toBe("Tolvane");
    expect(makeSiteConfig({ NEXT_PUBLIC_SITE_NAME: "  " }).name).toBe("Tolvane");
    const named = makeSiteConfig({ NEXT_PUBLIC_SITE_NAME: "Tolvane Beta" });
    expect([named.name, named.shortName, named.version]).toEqual(["Tolvane Beta", "Tolvane", "0.1.0"]);
  });

  it("describes the program in two sentences, the second one fixed", () => {
    const { description } = makeSiteConfig({});
    expect(description.endsWith(
      " Open or paste a rough AI-generated .md file, fix broken tables, code fences and citations with one click, and check every PDF page before you send it.",
    )).toBe(true);
    expect(description.split(/(?<=\.) /)).toHaveLength(2);
  });
});

describe("crawler files and manifest", () => {
  const site = makeSiteConfig({ APP_URL: "https://www.example.org///" });

  it("sitemap: landing page with exactly one slash after the host, then the guide, then the app", () => {
    expect(sitemapEntries(site)).toEqual([
      { url: "https://www.example.org/", changeFrequency: "weekly", priority: 1 },
      { url: "https://www.example.org/guides/markdown-to-pdf-without-cut-off-tables", changeFrequency: "yearly", priority: 0.7 },
      { url: "https://www.example.org/app", changeFrequency: "monthly", priority: 0.8 },
    ]);
  });

  it("robots: everything allowed, host and sitemap on the site address", () => {
    expect(robotsFile(site)).toEqual({
      rules: { userAgent: "*", allow: "/" },
      host: "https://www.example.org",
      sitemap: "https://www.example.org/sitemap.xml",
    });
  });

  it("manifest keys in order", () => {
    const m = webManifest(site);
    expect(Object.keys(m)).toEqual([
      "name", "short_name", "description", "start_url", "display", "background_color", "theme_color", "icons",
    ]);
    expect(m.icons).toEqual([
      { src: "/icon-192.png", sizes: "192x192", type: "image/png" },
      { src: "/icon-512.png", sizes: "512x512", type: "image/png" },
    ]);
  });
});
