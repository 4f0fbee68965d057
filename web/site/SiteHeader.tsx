"use client";
// The site header: brand, navigation, download link and the small-screen
// sheet. It also runs the page's scroll-reveal observer, since it is the
// one part of every site page that runs in the browser.
import { useEffect, useState } from "react";
import { BrandLockup } from "@/ui/brand";
import { icons } from "@/ui/icons";
import { siteConfig } from "@/core/site-config";
import { DOWNLOAD_ANCHOR, siteNav } from "./nav";
import { isStuck, observeReveals } from "./reveal";

const ArrowIcon = icons["arrow-right"];
const MenuIcon = icons.menu;
const CloseIcon = icons.x;

export function SiteHeader() {
  const [open, setOpen] = useState(false);
  const [scrollY, setScrollY] = useState(0);

  useEffect(() => {
    const read = () => setScrollY(window.scrollY);
    read();
    window.addEventListener("scroll", read, { passive: true });
    return () => window.removeEventListener("scroll", read);
  }, []);

  useEffect(() => observeReveals(document), []);

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [open]);

  const close = () => setOpen(false);

  return (
    <header className="mk-header" data-stuck={isStuck(scrollY, open) ? "" : undefined}>
      <a className="mk-skip" href="#content">
        Skip to content
      </a>
      <div className="mk-container mk-header-row">
        <a className="mk-brand" href="/" aria-label={`${siteConfig.name}, home`}>
          <BrandLockup size={28} tone="light" />
        </a>
        <nav className="mk-nav" aria-label="Main">
          <ul>
            {siteNav.map((item) => (
              <li key={item.href}>
                <a href={item.href}>{item.label}</a>
              </li>
            ))}
          </ul>
        </nav>
        <div className="mk-header-end">
          <a className="mk-cta" href={DOWNLOAD_ANCHOR}>
            Download <span className="mk-cta-tag">Linux</span>
            <ArrowIcon className="mk-cta-icon" />
          </a>
          <button
            type="button"
            className="mk-menu-btn"
            aria-label={open ? "Close menu" : "Open menu"}
            aria-expanded={open}
            aria-controls="mk-sheet"
            onClick={() => setOpen((v) => !v)}
          >
            {open ? <CloseIcon /> : <MenuIcon />}
          </button>
        </div>
      </div>
      {open && (
        <div id="mk-sheet" className="mk-sheet" role="dialog" aria-label="Menu">
          <ul>
            {siteNav.map((item) => (
              <li key={item.href}>
                <a href={item.href} onClick={close}>
                  {item.label}
                </a>
              </li>
            ))}
          </ul>
          <a className="mk-btn mk-btn-primary mk-btn-lg mk-btn-block" href={DOWNLOAD_ANCHOR} onClick={close}>
            Download
          </a>
        </div>
      )}
    </header>
  );
}
