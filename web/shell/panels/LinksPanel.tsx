"use client";
// The right edge's links and footnotes sub-panel.
import { useMemo } from "react";
import { useDocument } from "@/core/render-context";
import { openExternal } from "@/core/bridge";
import { Icon } from "@/ui/icons";
import { IconButton } from "@/ui";
import { jumpToLine } from "./jump";
import { linkHost, listedLinks } from "./links-list";

export function LinksPanel() {
  const { parsed, lint } = useDocument();
  const links = useMemo(() => listedLinks(parsed.links), [parsed.links]);
  const footnotes = lint.footnotes;
  if (!links.length && !footnotes.length) {
    return <p className="tq-panel-empty">Links and footnotes in this document are listed here.</p>;
  }
  return (
    <div className="tq-panel-scroll scroll-thin tq-links">
      {footnotes.length > 0 && (
        <section>
          <h3 className="section-label">Footnotes</h3>
          {footnotes.map((f) => (
            <button
              key={f.label}
              type="button"
              className="tq-footnote"
              onClick={() => jumpToLine(f.definitionLine ?? f.line)}
            >
              <span className="tq-footnote-label">{f.label}</span>
              {f.definition != null ? (
                <span className="tq-footnote-text">{f.definition}</span>
              ) : (
                <span className="tq-footnote-text" data-missing="">
                  No source yet
                </span>
              )}
            </button>
          ))}
        </section>
      )}
      {links.length > 0 && (
        <section>
          <h3 className="section-label">Links</h3>
          {links.map((l, i) => (
            <div key={`${l.line}:${i}`} className="tq-link-row">
              <button type="button" className="tq-link-main" onClick={() => jumpToLine(l.line)}>
                <span className="tq-link-text">{l.text || l.href}</span>
                <span className="tq-link-host">{linkHost(l.href)}</span>
              </button>
              <IconButton label={`Open ${l.href}`} title={l.href} onClick={() => openExternal(l.href)}>
                <Icon name="arrow-up-right" />
              </IconButton>
            </div>
          ))}
        </section>
      )}
    </div>
  );
}
