// Bundled by links.spec.ts and injected into a served page: a bare canvas
// stand-in with rendered blocks, the link hover watcher and an embed card.
import { useRef } from "react";
import { createRoot } from "react-dom/client";
import { LinkEmbed } from "@/links/LinkEmbed";
import { LinkHover } from "@/links/LinkHover";
import { docActions } from "@/core/store";

function Canvas({ html, embed }: { html: string; embed: string }) {
  const scroller = useRef<HTMLDivElement>(null);
  return (
    <>
      <div ref={scroller} id="scroller" style={{ position: "fixed", inset: 0, overflow: "auto", zIndex: 50, background: "#fff" }}>
        <article className="md-doc">
          <div className="tq-block" data-kind="paragraph">
            <p>
              <LinkEmbed href={embed} />
            </p>
          </div>
          <div dangerouslySetInnerHTML={{ __html: html }} />
        </article>
      </div>
      <LinkHover scroller={scroller} />
    </>
  );
}

const harness = {
  mount(html: string, embed: string): void {
    const host = document.createElement("div");
    document.body.appendChild(host);
    createRoot(host).render(<Canvas html={html} embed={embed} />);
  },
  remoteImages(on: boolean): void {
    docActions.remoteImages(on);
  },
};

declare global {
  interface Window {
    __linksHarness: typeof harness;
  }
}
window.__linksHarness = harness;
