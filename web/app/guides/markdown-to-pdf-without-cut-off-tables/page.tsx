import { Fragment } from "react";
import { guideMetadata } from "@/site/metadata";
import { guideCall, guideSections, guideTitle, slugOf } from "@/site/guide-content";
import { SiteRoot } from "@/site/SiteRoot";
import { SiteHeader } from "@/site/SiteHeader";
import { SiteFooter } from "@/site/SiteFooter";

export const metadata = guideMetadata();

export default function Guide() {
  return (
    <SiteRoot>
      <SiteHeader />
      <main id="content">
        <article className="mk-section mk-container mk-prose">
          <h1>{guideTitle}</h1>
          {guideSections.map((section) => (
            <Fragment key={section.heading ?? "intro"}>
              {section.heading && <h2 id={slugOf(section.heading)}>{section.heading}</h2>}
              <p>{section.text}</p>
            </Fragment>
          ))}
          <p className="mk-prose-call">
            <a className="mk-btn mk-btn-primary mk-btn-lg" href={guideCall.href}>
              {guideCall.label}
            </a>
          </p>
        </article>
      </main>
      <SiteFooter />
    </SiteRoot>
  );
}
