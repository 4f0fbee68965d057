import { notFoundMetadata } from "@/site/metadata";
import { notFoundText } from "@/site/not-found-content";
import { SiteRoot } from "@/site/SiteRoot";

export const metadata = notFoundMetadata();

// No header, no footer and no script of its own: a dead end needs only the way back.
export default function NotFound() {
  return (
    <SiteRoot scripted={false}>
      <main className="mk-container mk-center">
        <p className="mk-kicker">{notFoundText.kicker}</p>
        <h1>{notFoundText.heading}</h1>
        <p className="mk-lede">{notFoundText.lede}</p>
        <a className="mk-btn mk-btn-primary mk-btn-lg" href={notFoundText.back.href}>
          {notFoundText.back.label}
        </a>
      </main>
    </SiteRoot>
  );
}
