"use client";

import { useState } from "react";
import { useDocState } from "@/core/store";
import { icons } from "@/ui/icons";
import { isHttpAddress } from "./meta-parse";

const GlobeIcon = icons.globe;

/**
 * A page's picture or icon. The address comes from an untrusted page, so only
 * http and https addresses load, and only while the document allows remote
 * content: with remote content off nothing is fetched and the card simply
 * shows no picture (the globe stands in for an icon).
 */
export function LinkImage({ src, className }: { src: string | null | undefined; className: string }) {
  const remote = useDocState((s) => s.remoteImages);
  const [failed, setFailed] = useState<string | null>(null);
  const usable = remote && isHttpAddress(src) && failed !== src;
  if (usable) {
    return (
      <img
        className={className}
        src={src}
        alt=""
        referrerPolicy="no-referrer"
        decoding="async"
        onError={() => setFailed(src)}
      />
    );
  }
  return className === "tq-link-icon" ? <GlobeIcon className={className} /> : null;
}
