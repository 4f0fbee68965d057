// Page setup, paged layout and page checks of PDF output.
export * from "./settings";
export * from "./geometry";
export * from "./print-blocks";
export * from "./print-css";
export * from "./page-checks";
export { fitTables, fitTable, FIT_FIRST_SIZE, FIT_MIN_SIZE, FIT_MAX_MEASURES, type FittableTable } from "./fit-tables";
export { waitForMedia, MEDIA_WAIT_MS } from "./media-wait";
export { checkPages, sourceLineOf } from "./checks";
export { layoutDocument, removePagedStyles, PAGED_STYLE_ATTR } from "./layout";
export { EVERY_NODE_ATTR } from "./overflow-checks";
