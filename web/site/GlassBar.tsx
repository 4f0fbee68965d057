// The window bar of a framed view on the landing page: three dots, a lock
// with the address, and an optional "Live" tag. Decoration only.
import { icons } from "@/ui/icons";
import { siteConfig } from "@/core/site-config";

const LockIcon = icons.lock;

export function GlassBar({ address, live = false }: { address: string; live?: boolean }) {
  return (
    <div className="mk-glass-bar" aria-hidden="true">
      <span className="mk-dots">
        <i />
        <i />
        <i />
      </span>
      <span className="mk-glass-address">
        <LockIcon />
        {siteConfig.host}
        {address}
      </span>
      {live && <span className="mk-live">Live</span>}
    </div>
  );
}
