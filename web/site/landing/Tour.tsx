// The tour: four framed items, each with its screenshot from the program.
import { icons } from "@/ui/icons";
import { GlassBar } from "../GlassBar";
import { SHOT_HEIGHT, SHOT_WIDTH, tourItems, type TourItem } from "../landing-content";
import { stagger } from "./Hero";

const TickIcon = icons.check;
const ArrowIcon = icons["arrow-right"];

export function Ticks({ items }: { items: readonly string[] }) {
  return (
    <ul className="mk-ticks">
      {items.map((tick) => (
        <li key={tick}>
          <TickIcon aria-hidden="true" />
          <span>{tick}</span>
        </li>
      ))}
    </ul>
  );
}

function Shot({ shot }: { shot: TourItem["shot"] }) {
  return (
    <figure className="mk-shot">
      <div className="mk-glow" />
      <div className="mk-glass">
        <GlassBar address={shot.address} />
        <img src={shot.src} alt={shot.alt} width={SHOT_WIDTH} height={SHOT_HEIGHT} loading="lazy" decoding="async" />
      </div>
    </figure>
  );
}

export function Tour() {
  return (
    <section id="tour" className="mk-section">
      <div className="mk-container mk-tour">
        {tourItems.map((item, index) => (
          <article
            key={item.kicker}
            id={item.id}
            className="mk-tour-item"
            data-reveal=""
            data-wide={index === 0 ? "" : undefined}
            data-flip={index % 2 === 1 ? "" : undefined}
          >
            <div className="mk-tour-text">
              <div className="mk-tour-head">
                <p className="mk-kicker mk-r" style={stagger(0)}>
                  {item.kicker}
                </p>
                <h2 className="mk-r" style={stagger(1)}>
                  {item.heading}
                </h2>
              </div>
              <div className="mk-tour-body">
                <p className="mk-r" style={stagger(2)}>
                  {item.text}
                </p>
                <div className="mk-r" style={stagger(3)}>
                  <Ticks items={item.ticks} />
                </div>
                {item.link && (
                  <a className="mk-tour-link mk-r" style={stagger(4)} href={item.link.href}>
                    {item.link.label}
                    <ArrowIcon aria-hidden="true" />
                  </a>
                )}
              </div>
            </div>
            <Shot shot={item.shot} />
          </article>
        ))}
      </div>
    </section>
  );
}
