// The brand mark (a dark tile with an M and a downward arrow) and the lockup
// of mark and word mark used by the library sidebar and the site pages.
import { cn } from "./cn";

export const BRAND_NAME = "Tolvane";
// The desktop program is the Linux one.
export const BRAND_TAIL = "for Linux";

export function BrandMark({ size = 24, className }: { size?: number; className?: string }) {
  return (
    <svg
      xmlns="http://www.w3.org/2000/svg"
      viewBox="0 0 32 32"
      width={size}
      height={size}
      fill="none"
      aria-hidden="true"
      focusable="false"
      className={className}
    >
      <rect x="1" y="1" width="30" height="30" rx="8" fill="#0a0a0a" />
      <rect x="1.5" y="1.5" width="29" height="29" rx="7.5" stroke="#ffffff" strokeOpacity="0.16" />
      <g strokeWidth="2.6" strokeLinecap="round" strokeLinejoin="round">
        <path d="M7 21.5V10.5l4.5 5.5 4.5-5.5v11" stroke="#ffffff" />
        <path d="M23 10.5v10.2M19.4 16.8 23 21l3.6-4.2" stroke="#4d7dfa" />
      </g>
    </svg>
  );
}

export type BrandLockupProps = {
  tone?: "light" | "dark";
  size?: number;
  short?: boolean;
  className?: string;
};

export function BrandLockup({ tone = "dark", size = 26, short = false, className }: BrandLockupProps) {
  const [first, ...rest] = BRAND_NAME.split(" ");
  const light = tone === "light";
  return (
    <span
      className={cn("pl-lockup", className)}
      style={{ fontSize: `${Math.round(0.62 * size)}px`, color: light ? "#ffffff" : "#0a0a0a" }}
    >
      <BrandMark size={size} />
      <span className="pl-lockup-name">
        {first}
        {rest.length > 0 && <span className="pl-lockup-to"> {rest.join(" ")}</span>}
      </span>
      {!short && (
        <span className="pl-lockup-tail" style={{ color: light ? "rgb(255 255 255 / 0.6)" : "#5d5a56" }}>
          {BRAND_TAIL}
        </span>
      )}
    </span>
  );
}
