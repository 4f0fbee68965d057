// Link metadata and link cards. Pure helpers live in ./meta-parse and
// ./hover-place for callers that want no React.
export {
  bareUrl,
  decodeEntities,
  entityTable,
  isFramable,
  linkHost,
  metaText,
  parseLinkMeta,
  resolveHttpUrl,
  type LinkMeta,
} from "./meta-parse";
export { LINK_PREVIEW_ENDPOINT, linkMetaCache, lookupLinkMeta, readLinkMeta, useLinkMeta } from "./link-meta";
export { LinkEmbed } from "./LinkEmbed";
export { LinkHover } from "./LinkHover";
export { LinkImage } from "./LinkImage";
export { SiteLine } from "./SiteLine";
