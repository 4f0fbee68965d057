import { preload } from "react-dom";
import { landingMetadata } from "@/site/metadata";
import { SiteRoot } from "@/site/SiteRoot";
import { SiteHeader } from "@/site/SiteHeader";
import { SiteFooter } from "@/site/SiteFooter";
import { Hero, Marquee } from "@/site/landing/Hero";
import { Tour } from "@/site/landing/Tour";
import { Checks, Closing, Compare, Downloads, Faq } from "@/site/landing/Sections";
import { jsonForScript, landingJsonLd, markSrc, toolMarks } from "@/site/landing-content";

export const metadata = landingMetadata();

export default function Landing() {
  // The marquee's marks are in view at once; ask for them with the page.
  for (const mark of toolMarks) preload(markSrc(mark), { as: "image", type: "image/svg+xml" });
  return (
    <SiteRoot>
      <SiteHeader />
      <main id="content">
        <Hero />
        <Marquee />
        <Tour />
        <Checks />
        <Compare />
        <Downloads />
        <Faq />
        <Closing />
        {landingJsonLd().map((record, i) => (
          <script key={i} type="application/ld+json" dangerouslySetInnerHTML={{ __html: jsonForScript(record) }} />
        ))}
      </main>
      <SiteFooter />
    </SiteRoot>
  );
}
