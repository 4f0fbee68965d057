// The site footer of the landing page and the guide.
import { BrandLockup } from "@/ui/brand";
import { siteConfig } from "@/core/site-config";
import { FOOTER_BASE, footerColumns } from "./nav";

export function SiteFooter() {
  return (
    <footer className="mk-footer">
      <div className="mk-container">
        <div className="mk-footer-grid">
          <div className="mk-footer-brand">
            <a className="mk-brand" href="/" aria-label={`${siteConfig.name}, home`}>
              <BrandLockup size={28} tone="light" />
            </a>
            <p>Reads Markdown files as clean documents, repairs what a chat broke and checks every PDF page.</p>
          </div>
          {footerColumns.map((column) => (
            <nav key={column.title} className="mk-footer-col" aria-label={column.title}>
              <p className="mk-footer-title">{column.title}</p>
              <ul>
                {column.links.map((link) => (
                  <li key={link.label}>
                    <a href={link.href}>{link.label}</a>
                  </li>
                ))}
              </ul>
            </nav>
          ))}
        </div>
        <div className="mk-footer-base">
          <span>
            © {new Date().getFullYear()} {siteConfig.name}
          </span>
          <span>{FOOTER_BASE}</span>
        </div>
      </div>
    </footer>
  );
}
