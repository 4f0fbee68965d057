import type { ReactNode } from "react";
// Font and math stylesheet: the shipped faces and KaTeX, served with the pages.
import "@fontsource-variable/inter/wght.css";
import "@fontsource-variable/geist/wght.css";
import "@fontsource/ibm-plex-mono/400.css";
import "@fontsource/ibm-plex-mono/500.css";
// Static instances of the sans and heading faces at the weights the document
// styles use, for printed pages (see pdf/print-css).
import "@fontsource/inter/400.css";
import "@fontsource/inter/500.css";
import "@fontsource/inter/600.css";
import "@fontsource/geist/600.css";
import "katex/dist/katex.min.css";
import "@/shell/app.css";
import "@/ui/kit.css";
import "@/pdf/inspector/inspector.css";
import "@/editor/editors.css";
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
