// How an address written in a document is judged: remote, a data picture, or
// something local. The judgement reads the address the way the browser's URL
// parser will when the address is finally loaded, so nothing the parser
// would turn into a network address slips past as a local one.

const EDGE_CONTROLS = /^[\u0000-\u0020]+|[\u0000-\u0020]+$/g;
const TAB_OR_NEWLINE = /[\t\n\r]/g;
const SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;

/**
 * The address as the URL parser reads it: C0 control characters and spaces
 * at either end dropped, tabs and line breaks dropped wherever they stand.
 */
export function parsedAddress(address: string): string {
  return address.replace(EDGE_CONTROLS, "").replace(TAB_OR_NEWLINE, "");
}

/** The address's scheme in lower case with its colon ("http:"), or null for a relative address. */
export function addressScheme(address: string): string | null {
  const match = SCHEME.exec(parsedAddress(address));
  return match ? match[0].toLowerCase() : null;
}

/** An http or https address: loaded only when the document allows remote content. */
export function isRemoteAddress(address: string): boolean {
  const scheme = addressScheme(address);
  return scheme === "http:" || scheme === "https:";
}

/** An https address. */
export function isHttpsAddress(address: string): boolean {
  return addressScheme(address) === "https:";
}

/** A picture held in the address itself ("data:image/…"). */
export function isDataImageAddress(address: string): boolean {
  return /^data:image\//i.test(parsedAddress(address));
}

/** Any data address. */
export function isDataAddress(address: string): boolean {
  return addressScheme(address) === "data:";
}
