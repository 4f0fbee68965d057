"use client";
// The live demo: the real editor, embedded, on the sample document. Its code
// is fetched only once this component mounts in a browser; until then (and
// without scripts) the view holds the editor's empty root.
import dynamic from "next/dynamic";
import { sampleReport, SAMPLE_REPORT_NAME } from "@/library/sample-report";
import { GlassBar } from "./GlassBar";
import { demoCaption } from "./landing-content";

export const demoInitial = { text: sampleReport, name: SAMPLE_REPORT_NAME };

function EmptyFrame() {
  return <div className="tq-app" data-embedded="" />;
}

const Workspace = dynamic(() => import("@/shell/Workspace"), { ssr: false, loading: EmptyFrame });

export function HeroDemo() {
  return (
    <figure className="mk-shot mk-demo" data-eager="" id="demo">
      <div className="mk-glow" />
      <div className="mk-glass">
        <GlassBar address="/app" live />
        <div className="mk-demo-view mk-app">
          <Workspace embedded initial={demoInitial} />
        </div>
      </div>
      <figcaption>{demoCaption}</figcaption>
    </figure>
  );
}
