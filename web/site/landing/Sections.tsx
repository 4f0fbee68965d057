// The lower sections of the landing page: checks, comparison, downloads,
// questions and the closing call.
import { icons } from "@/ui/icons";
import {
  checks, checksHead, closing, compareHead, compareRows, downloadCards, downloadHead, faqHead, faqItems,
} from "../landing-content";
import { HeroActions, stagger } from "./Hero";
import { Ticks } from "./Tour";

const PlusIcon = icons.plus;

function SectionHead({ kicker, heading, lede }: { kicker: string; heading: string; lede?: string }) {
  return (
    <div className="mk-section-head">
      <p className="mk-kicker mk-r" style={stagger(0)}>
        {kicker}
      </p>
      <h2 className="mk-r" style={stagger(1)}>
        {heading}
      </h2>
      {lede && (
        <p className="mk-lede mk-r" style={stagger(2)}>
          {lede}
        </p>
      )}
    </div>
  );
}

export function Checks() {
  return (
    <section id="checks" className="mk-section" data-reveal="">
      <div className="mk-container">
        <SectionHead {...checksHead} />
        <ul className="mk-checks mk-r" style={stagger(2)}>
          {checks.map((check) => (
            <li key={check.title} className="mk-check">
              <strong>{check.title}</strong>
              <span>{check.text}</span>
            </li>
          ))}
        </ul>
      </div>
    </section>
  );
}

export function Compare() {
  const [plain, ours] = compareHead.columns;
  return (
    <section id="compare" className="mk-section" data-reveal="">
      <div className="mk-container">
        <SectionHead kicker={compareHead.kicker} heading={compareHead.heading} lede={compareHead.lede} />
        <div className="mk-compare mk-r" style={stagger(3)}>
          <table>
            <caption className="mk-sr">{compareHead.caption}</caption>
            <thead>
              <tr>
                <td />
                <th scope="col">{plain}</th>
                <th scope="col">{ours}</th>
              </tr>
            </thead>
            <tbody>
              {compareRows.map(([row, a, b]) => (
                <tr key={row}>
                  <th scope="row">{row}</th>
                  <td>{a}</td>
                  <td>{b}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      </div>
    </section>
  );
}

export function Downloads() {
  return (
    <section id="download" className="mk-section" data-reveal="">
      <div className="mk-container">
        <SectionHead {...downloadHead} />
        <div className="mk-downloads">
          {downloadCards.map((card, i) => (
            <article
              key={card.title}
              className="mk-download-card mk-r"
              style={stagger(2 + i)}
              data-featured={card.featured ? "" : undefined}
            >
              <div className="mk-download-title">
                <h3>{card.title}</h3>
                <span className="mk-pill">{card.pill}</span>
              </div>
              <p className="mk-download-note">{card.note}</p>
              <Ticks items={card.ticks} />
              <a
                className={`mk-btn mk-btn-lg mk-btn-block ${card.featured ? "mk-btn-accent" : "mk-btn-primary"}`}
                href={card.button.href}
              >
                {card.button.label}
              </a>
            </article>
          ))}
        </div>
      </div>
    </section>
  );
}

export function Faq() {
  return (
    <section id="faq" className="mk-section" data-reveal="">
      <div className="mk-container">
        <SectionHead {...faqHead} />
        <div className="mk-faq mk-r" style={stagger(2)}>
          {faqItems.map((item) => (
            <details key={item.question}>
              <summary>
                <span>{item.question}</span>
                <PlusIcon aria-hidden="true" />
              </summary>
              <p>{item.answer}</p>
            </details>
          ))}
        </div>
      </div>
    </section>
  );
}

export function Closing() {
  return (
    <section className="mk-section mk-closing" data-reveal="">
      <div className="mk-container mk-closing-box mk-r">
        <h2>{closing.heading}</h2>
        <p className="mk-lede">{closing.lede}</p>
        <HeroActions />
        <p className="mk-closing-note">{closing.note}</p>
      </div>
    </section>
  );
}
