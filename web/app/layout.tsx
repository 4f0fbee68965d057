import type { ReactNode } from "react";
// Font and math stylesheet: the shipped faces and KaTeX, served with the pages.
import "@fontsource-variable/inter/wght.css";
import "@fontsource-variable/geist/wght.css";
import "@fontsource/ibm-plex-mono/400.css";
import "@fontsource/ibm-plex-mono/500.css";
import "katex/dist/katex.min.css";
import "@/shell/app.css";
// The document screen's sheets come with every page: its code loads after
// the first paint, and must not then wait on a stylesheet to show right.
import "@/pdf/inspector/inspector.css";
import "@/editor/editors.css";
import "@/editor/live/live.css";
import "@/editor/format/format.css";
import "@/editor/hover/hover.css";
import "@/shell/panels/panels.css";
import "@/links/links.css";
import "@/links/peek.css";
import { documentHeadCss, themeBootstrapScript } from "@/render/document-css";
import { baseMetadata, viewport as siteViewport } from "@/site/metadata";

export const metadata = baseMetadata();
export const viewport = siteViewport;

export default function RootLayout({ children }: { children: ReactNode }) {
  return (
    <html lang="en" suppressHydrationWarning>
      <head>
        {/* The document stylesheet and the theme script come first so the
            first paint already has the document's look and appearance. */}
        <style id="md-doc-css" dangerouslySetInnerHTML={{ __html: documentHeadCss }} />
        <script id="tq-theme-boot" dangerouslySetInnerHTML={{ __html: themeBootstrapScript }} />
      </head>
      <body>{children}</body>
    </html>
  );
}
