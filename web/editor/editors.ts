// Every block editor, loaded as one piece once the document is on screen
// (or at the first press on the page, whichever comes first).
export { default as BlockEditor } from "./BlockEditor";
export { default as FootnoteEditor } from "./prose/FootnoteEditor";
