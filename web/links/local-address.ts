// Whether a web address names this computer or its local network: loopback,
// private, shared, link-local and unique-local addresses, unspecified ones,
// and the names that always mean this machine or the local network. The URL
// parser has already turned other spellings of an IPv4 address (decimal,
// hexadecimal, short forms) into dotted quads. A name that a resolver maps to
// such an address is caught by the host when it looks the name up.

function ipv4Local(host: string): boolean {
  const m = /^(\d+)\.(\d+)\.(\d+)\.(\d+)$/.exec(host);
  if (!m) return false;
  const [a, b] = [Number(m[1]), Number(m[2])];
  return (
    a === 0 ||
    a === 10 ||
    a === 127 ||
    (a === 100 && b >= 64 && b <= 127) ||
    (a === 169 && b === 254) ||
    (a === 172 && b >= 16 && b <= 31) ||
    (a === 192 && b === 168) ||
    a >= 224
  );
}

/** The IPv4 address carried in an IPv4-mapped or -compatible IPv6 address, as a dotted quad. */
function embeddedIpv4(groups: string[]): string {
  const hi = parseInt(groups[6], 16);
  const lo = parseInt(groups[7], 16);
  return [hi >> 8, hi & 255, lo >> 8, lo & 255].join(".");
}

function expandIpv6(text: string): string[] | null {
  const halves = text.split("::");
  if (halves.length > 2) return null;
  const head = halves[0] ? halves[0].split(":") : [];
  const tail = halves.length === 2 && halves[1] ? halves[1].split(":") : [];
  const fill = halves.length === 2 ? 8 - head.length - tail.length : 0;
  const groups = [...head, ...Array<string>(Math.max(0, fill)).fill("0"), ...tail];
  return groups.length === 8 && groups.every((g) => /^[0-9a-f]{1,4}$/.test(g)) ? groups : null;
}

function ipv6Local(host: string): boolean {
  const groups = expandIpv6(host);
  if (!groups) return false;
  const n = groups.map((g) => parseInt(g, 16));
  const first = n[0];
  if (n.slice(0, 7).every((v) => v === 0)) return n[7] <= 1; // unspecified, loopback
  if ((first & 0xfe00) === 0xfc00 || (first & 0xffc0) === 0xfe80 || (first & 0xff00) === 0xff00) return true;
  if (n.slice(0, 5).every((v) => v === 0) && (n[5] === 0xffff || n[5] === 0)) return ipv4Local(embeddedIpv4(groups));
  return false;
}

export function isLocalAddress(href: string): boolean {
  let host: string;
  try {
    host = new URL(href).hostname.toLowerCase();
  } catch {
    return false;
  }
  if (host.startsWith("[") && host.endsWith("]")) return ipv6Local(host.slice(1, -1));
  host = host.replace(/\.$/, "");
  if (host === "localhost" || host.endsWith(".localhost") || host.endsWith(".local") || host.endsWith(".internal"))
    return true;
  // A name of one label is looked up on the local network.
  if (!host.includes(".")) return true;
  return ipv4Local(host);
}
