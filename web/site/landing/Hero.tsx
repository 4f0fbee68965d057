// The hero and the marquee of the landing page.
import type { CSSProperties } from "react";
import { icons } from "@/ui/icons";
import { siteConfig } from "@/core/site-config";
import { HeroDemo } from "../HeroDemo";
import { hero, markSrc, marqueeLabel, toolMarks } from "../landing-content";

const noteIcons = [icons["layout-grid"], icons.globe, icons.lock];

/** The entrance stagger of a hero child (read by the site stylesheet). */
export const stagger = (i: number) => ({ "--i": i }) as CSSProperties;

/** The hero's two buttons; the closing call repeats them. */
export function HeroActions({ style }: { style?: CSSProperties }) {
  return (
    <div className="mk-hero-actions" style={style}>
      <a className="mk-btn mk-btn-accent mk-btn-lg" href={siteConfig.downloads.universal}>
        {hero.download}
      </a>
      <a className="mk-btn mk-btn-lg" href="/app">
        {hero.web}
      </a>
    </div>
  );
}

export function Hero() {
  return (
    <section className="mk-hero">
      <div className="mk-container">
        <div className="mk-hero-text">
          <a className="mk-chip" href="/#download" style={stagger(0)}>
            <span className="mk-chip-tag">{hero.chipTag}</span>
            {hero.chip}
          </a>
          <h1 style={stagger(1)}>{hero.heading}</h1>
          <p className="mk-lede" style={stagger(2)}>
            {hero.lede}
          </p>
          <HeroActions style={stagger(3)} />
          <ul className="mk-hero-notes" style={stagger(4)}>
            {hero.notes.map((note, i) => {
              const Icon = noteIcons[i];
              return (
                <li key={note}>
                  <Icon aria-hidden="true" />
                  {note}
                </li>
              );
            })}
          </ul>
        </div>
        <div className="mk-hero-line" aria-hidden="true" />
        <HeroDemo />
      </div>
    </section>
  );
}

function MarkList({ hidden }: { hidden?: boolean }) {
  return (
    <ul aria-hidden={hidden ? "true" : undefined}>
      {toolMarks.map((mark) => (
        <li key={mark.file} className="mk-mark">
          <img src={markSrc(mark)} alt="" width={24} height={24} />
          {mark.name}
        </li>
      ))}
    </ul>
  );
}

export function Marquee() {
  return (
    <section className="mk-marquee mk-section-tight" aria-label={marqueeLabel}>
      <p className="mk-marquee-label">{marqueeLabel}</p>
      <div className="mk-marquee-view">
        <div className="mk-marquee-track">
          <MarkList />
          <MarkList hidden />
        </div>
      </div>
    </section>
  );
}
