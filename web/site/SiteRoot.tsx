// The root element of every site page. It carries the site stylesheet, so
// the stylesheet reaches only the pages that render this root (never "/app").
import type { ReactNode } from "react";
import "./site.css";

// Marks the document when scripts run, so reveal animations never hide
// content from a reader without scripts.
export const DATA_JS_SCRIPT = "try{document.documentElement.setAttribute('data-js','1')}catch(e){}";

export function SiteRoot({ children, scripted = true }: { children: ReactNode; scripted?: boolean }) {
  return (
    <div className="mk">
      {scripted && <script dangerouslySetInnerHTML={{ __html: DATA_JS_SCRIPT }} />}
      {children}
    </div>
  );
}
