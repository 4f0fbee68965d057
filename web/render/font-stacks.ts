// Font stacks of the document styles. The shipped web fonts come first; the
// system faces that follow name the macOS faces and, for the Linux desktop,
// the Liberation and DejaVu families, so a missing face never falls through to
// a random system font. Colour emoji close every text stack.

export const EMOJI_FACES = `"Apple Color Emoji", "Segoe UI Emoji", "Noto Color Emoji"`;

const LINUX_SANS = `"Liberation Sans", "DejaVu Sans"`;
const LINUX_SERIF = `"Liberation Serif", "DejaVu Serif"`;
const LINUX_MONO = `"DejaVu Sans Mono", "Liberation Mono"`;

// The shipped sans and heading faces, named through custom properties: the
// screen shows the variable faces, and printed pages set static instances of
// the same designs, the only kind a PDF embeds as a real font with its text.
const SANS_FACE = `var(--md-sans-face, "Inter Variable")`;
const HEAD_FACE = `var(--md-head-face, "Geist Variable")`;

export const fontStacks = {
  body: `${SANS_FACE}, ui-sans-serif, system-ui, -apple-system, ${LINUX_SANS}, sans-serif, ${EMOJI_FACES}`,
  head: `${HEAD_FACE}, ${SANS_FACE}, ui-sans-serif, system-ui, ${LINUX_SANS}, sans-serif, ${EMOJI_FACES}`,
  mono: `"IBM Plex Mono", ui-monospace, SFMono-Regular, Menlo, ${LINUX_MONO}, monospace, ${EMOJI_FACES}`,
  serif: `Charter, "Iowan Old Style", "Palatino Linotype", Georgia, ${LINUX_SERIF}, serif, ${EMOJI_FACES}`,
  github: `-apple-system, BlinkMacSystemFont, "Segoe UI", "Noto Sans", Helvetica, Arial, ${LINUX_SANS}, sans-serif, ${EMOJI_FACES}`,
  githubMono: `ui-monospace, SFMono-Regular, "SF Mono", Menlo, Consolas, ${LINUX_MONO}, monospace`,
  gothic: `"Avenir Next", Avenir, "Century Gothic", Futura, "Trebuchet MS", "URW Gothic", ${LINUX_SANS}, sans-serif, ${EMOJI_FACES}`,
  gothicHead: `Futura, "Century Gothic", "Avenir Next", "URW Gothic", ${LINUX_SANS}, sans-serif, ${EMOJI_FACES}`,
  newsprint: `"Iowan Old Style", Georgia, "Times New Roman", ${LINUX_SERIF}, serif, ${EMOJI_FACES}`,
  newsprintHead: `Georgia, "Times New Roman", ${LINUX_SERIF}, serif, ${EMOJI_FACES}`,
  pixyll: `Merriweather, Charter, Georgia, ${LINUX_SERIF}, serif, ${EMOJI_FACES}`,
  pixyllHead: `Lato, "Helvetica Neue", Helvetica, Arial, ${LINUX_SANS}, sans-serif, ${EMOJI_FACES}`,
  whitey: `Vollkorn, "Iowan Old Style", Palatino, "Palatino Linotype", "Book Antiqua", Georgia, ${LINUX_SERIF}, serif, ${EMOJI_FACES}`,
} as const;
