// The site's configuration: product names and version, and the public
// address the pages, the crawler files and the demo show. `APP_URL` and
// `NEXT_PUBLIC_SITE_NAME` are read when the pages are built (next.config.ts
// passes APP_URL through so client code sees the same value).

export interface SiteConfig {
  name: string;
  shortName: string;
  version: string;
  url: string;
  host: string;
  domain: string;
  description: string;
  supportEmail: string;
  downloads: { universal: string };
}

export const DEFAULT_SITE_URL = "https://tolvane.app";
export const PRODUCT_NAME = "Tolvane";
export const VERSION = "0.1.0";

export const SITE_DESCRIPTION =
  "A calm desktop place to read and edit Markdown documents as clean pages. " +
  "Open or paste a rough AI-generated .md file, fix broken tables, code fences and citations with one click, and check every PDF page before you send it.";

export interface SiteEnv {
  APP_URL?: string;
  NEXT_PUBLIC_SITE_NAME?: string;
}

/** The site address without any trailing "/". */
export function siteUrlFrom(value: string | undefined): string {
  const raw = (value ?? "").trim();
  return (raw === "" ? DEFAULT_SITE_URL : raw).replace(/\/+$/, "");
}

/** Host with its port; falls back to the text after the scheme when the address does not parse. */
export function hostOf(url: string): string {
  try {
    return new URL(url).host;
  } catch {
    return url.replace(/^[a-z][a-z0-9+.-]*:\/\//i, "").split("/")[0];
  }
}

export function makeSiteConfig(env: SiteEnv): SiteConfig {
  const url = siteUrlFrom(env.APP_URL);
  const host = hostOf(url);
  const domain = host.replace(/^www\./i, "");
  const name = env.NEXT_PUBLIC_SITE_NAME?.trim() || PRODUCT_NAME;
  return {
    name,
    shortName: PRODUCT_NAME,
    version: VERSION,
    url,
    host,
    domain,
    description: SITE_DESCRIPTION,
    supportEmail: `support@${domain}`,
    downloads: {
      universal: `https://downloads.${domain}/${VERSION}/${PRODUCT_NAME}-${VERSION}-linux.tar.gz`,
    },
  };
}

// Written out in full so the bundler inlines both values at build time.
export const siteConfig: SiteConfig = makeSiteConfig({
  APP_URL: process.env.APP_URL,
  NEXT_PUBLIC_SITE_NAME: process.env.NEXT_PUBLIC_SITE_NAME,
});
