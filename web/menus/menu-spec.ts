// The menu bar's one source text. The desktop host embeds this file at build
// time and reads the template text that follows the constant's name below, up
// to the next backquote, so the text must never contain a backquote and no
// earlier line may repeat that name followed by " = " and a backquote.
//
// Grammar: one line per entry, two spaces of indentation per level. A line at
// depth 0 titles a top-level menu. Below that: "---" is a separator, "@name"
// a system item ("@quit" the program's Quit, "@recent" marks the Open Recent
// submenu), "id | label | keys | flag" a command (flag "check" or "native"),
// and any other line a submenu holding the deeper lines after it.
// Keys: ⌃ Ctrl, ⌥ Alt, ⇧ Shift, ⌘ Cmd (Ctrl on Linux), then the key name.
export const MENU_SPEC = `
Tolvane
  @about
  ---
  preferences | Preferences… | ⌘,
  ---
  @services
  ---
  @hide
  @hide-others
  @show-all
  ---
  @quit
File
  new | New | ⌘N
  new-tab | New Tab | ⌘T
  new-window | New Window | ⇧⌘N
  paste-new | New from Clipboard
  ---
  open | Open… | ⌘O
  open-folder | Open Folder…
  open-quickly | Open Quickly… | ⇧⌘O
  reopen-closed | Reopen Closed File | ⇧⌘T
  Open Recent
    @recent
    ---
    clear-recent | Clear Items
  ---
  close | Close | ⌘W
  close-all | Close All | ⌥⌘W
  ---
  save | Save | ⌘S
  save-as | Save As… | ⌥⇧⌘S
  duplicate | Duplicate | ⇧⌘S
  save-all | Save All | ⌥⌘S
  rename | Rename…
  move-to | Move To…
  revert | Revert to Saved
  browse-versions | Browse All Versions…
  reload-from-disk | Reload from Disk
  ---
  get-info | Get Info
  reveal-in-finder | Reveal in Finder
  delete-file | Move to Trash
  ---
  import | Import…
  Export
    export-pdf | PDF | ⌃⌘P
    export-html | HTML
    export-html-plain | HTML (without styles)
    export-image | Image
    ---
    export-docx | Word (.docx)
    export-odt | OpenOffice
    export-rtf | RTF
    export-epub | Epub
    export-latex | LaTeX
    export-mediawiki | Media Wiki
    export-rst | reStructuredText
    export-textile | Textile
    export-opml | OPML
    ---
    export-previous | Export with Previous | ⌃⌘E
    export-overwrite-previous | Export and Overwrite with Previous
    ---
    export-settings | Export Settings…
  inspector | PDF Inspector…
  ---
  page-setup | Page Setup…
  print | Print… | ⌘P
Edit
  undo | Undo | ⌘Z
  redo | Redo | ⇧⌘Z
  ---
  @cut
  @copy
  copy-image | Copy Image
  @paste
  ---
  copy-plain | Copy as Plain Text
  copy-markdown | Copy as Markdown | ⇧⌘C
  copy-html | Copy as HTML Code
  copy-unstyled | Copy without Theme Styling
  copy-rich | Copy as Rich Text
  paste-plain | Paste as Plain Text | ⇧⌘V
  ---
  @select-all
  Selection
    select-block | Select Paragraph | ⌥⌘P
    select-line | Select Line | ⌘L
    select-scope | Select Styled Scope | ⌘E
    select-word | Select Word | ⌘D
  ---
  jump-top | Jump to Top | ⌘Up
  jump-selection | Jump to Selection | ⌘J
  jump-bottom | Jump to Bottom | ⌘Down
  jump-line-start | Jump to Line Start
  jump-line-end | Jump to Line End
  ---
  move-up | Move Row Up | ⌥Up
  move-down | Move Row Down | ⌥Down
  Delete Range
    delete-block | Delete Paragraph | ⌥⇧⌘P
    delete-line | Delete Line | ⌥⇧⌘L
    delete-scope | Delete Styled Scope | ⌥⇧⌘E
    delete-word | Delete Word | ⇧⌘D
  ---
  refresh-math | Refresh All Math
  Line Endings
    line-endings-lf | LF (macOS and Linux) | | check
    line-endings-crlf | CRLF (Windows) | | check
    ---
    final-newline | Insert Final Newline | | check
  Whitespace and Line Breaks
    indent-first-line | Indent First Line of Paragraphs | | check
    visible-br | Visible <br/> | | check
    preserve-line-breaks | Preserve Single Line Breaks | | check
  Substitutions
    smart-punctuation | Smart Punctuation | | check
    smart-quotes | Smart Quotes | | check
    smart-dashes | Smart Dashes | | check
  Spelling
    spellcheck | Check Spelling While Typing | | check
  Transformations
    upper-case | Make Upper Case
    lower-case | Make Lower Case
    capitalize | Capitalize
  ---
  Find
    find | Find… | ⌘F
    find-next | Find Next | ⌘G
    find-previous | Find Previous | ⇧⌘G
    replace | Find and Replace… | ⌥⌘F
    replace-next | Replace Next | ⌥⌘E
Paragraph
  heading-1 | Heading 1 | ⌘1
  heading-2 | Heading 2 | ⌘2
  heading-3 | Heading 3 | ⌘3
  heading-4 | Heading 4 | ⌘4
  heading-5 | Heading 5 | ⌘5
  heading-6 | Heading 6 | ⌘6
  ---
  paragraph | Paragraph | ⌘0
  ---
  heading-up | Increase Heading Level | ⌘=
  heading-down | Decrease Heading Level | ⌘-
  ---
  Table
    table-insert | Insert Table… | ⌥⌘T
    ---
    table-row-above | Add Row Above
    table-row-below | Add Row Below
    table-column-before | Add Column Before
    table-column-after | Add Column After
    ---
    table-row-up | Move Row Up
    table-row-down | Move Row Down
    table-column-left | Move Column Left
    table-column-right | Move Column Right
    ---
    table-row-delete | Delete Row
    table-column-delete | Delete Column
    ---
    table-copy | Copy Table
    table-prettify | Format Table Source
    table-delete | Delete Table
  math-block | Math Block | ⌥⌘B
  code-block | Code Fences | ⌥⌘C
  Code Tools
    code-copy | Copy Code
    code-indent | Reindent Code
  Alert
    alert-note | Note
    alert-tip | Tip
    alert-important | Important
    alert-warning | Warning
    alert-caution | Caution
  ---
  quote | Quote | ⌥⌘Q
  ---
  ordered-list | Ordered List | ⌥⌘O
  bullet-list | Unordered List | ⌥⌘U
  task-list | Task List | ⌥⌘X
  Task Status
    task-toggle | Toggle Task Status | ⌃X
    task-complete | Mark as Complete
    task-incomplete | Mark as Incomplete
  List Indentation
    indent | Indent | ⌘]
    outdent | Outdent | ⌘[
  ---
  paragraph-before | Insert Paragraph Before
  paragraph-after | Insert Paragraph After
  ---
  link-reference | Link Reference | ⌥⌘L
  footnote | Footnotes | ⌥⌘R
  ---
  horizontal-line | Horizontal Line | ⌥⌘-
  toc | Table of Contents
  front-matter | YAML Front Matter
Format
  bold | Strong | ⌘B
  italic | Emphasis | ⌘I
  underline | Underline | ⌘U
  code | Code | ⌃Backquote
  inline-math | Inline Math | ⌃M
  strike | Strike | ⌃⇧Backquote
  highlight | Highlight | ⇧⌘H
  superscript | Superscript
  subscript | Subscript
  comment | Comment | ⌃-
  ---
  link | Hyperlink | ⌘K
  Hyperlink Actions
    link-open | Open Link
    link-copy | Copy Link Address
  Image
    image-insert | Insert Image… | ⌃⌘I
    image-insert-local | Insert Local Images…
    ---
    image-view | View Image
    image-reveal | Reveal in Finder
    image-open-browser | Open in Browser
    Zoom Image
      image-zoom-25 | 25%
      image-zoom-33 | 33%
      image-zoom-50 | 50%
      image-zoom-67 | 67%
      image-zoom-80 | 80%
      image-zoom-100 | 100%
      image-zoom-150 | 150%
      image-zoom-200 | 200%
    Switch Image Syntax
      image-syntax-markdown | Markdown
      image-syntax-html | HTML <img>
    ---
    image-copy-to | Copy Image To…
    image-move-to | Move Image To…
    image-delete | Delete Image
    image-delete-file | Delete Image and File
    ---
    image-copy-all | Copy All Images To…
    image-move-all | Move All Images To…
    image-reload | Reload All Images
    image-root | Use Image Root Path…
  ---
  clear-format | Clear Format | ⌘Backslash
View
  sidebar | Toggle Sidebar | ⇧⌘L
  outline | Outline | ⌃⌘1 | check
  articles | Articles | ⌃⌘2 | check
  file-tree | File Tree | ⌃⌘3 | check
  search-files | Search | ⇧⌘F
  panel-sources | Links and Footnotes
  ---
  toggle-source | Source Code Mode | ⌘/ | check
  ---
  focus-mode | Focus Mode | F8 | check
  typewriter-mode | Typewriter Mode | F9 | check
  readonly | Read Only | | check
  ---
  toolbar | Toolbar | | check
  word-count | Word Count | | check
  ---
  zoom-reset | Actual Size | ⇧⌘0
  zoom-in | Zoom In | ⇧⌘=
  zoom-out | Zoom Out | ⇧⌘-
  ---
  fullscreen | Enter Full Screen | ⌃⌘F | native
  ---
  command-palette | Command Palette… | ⇧⌘P
  appearance | Appearance…
Themes
  theme-default | Default | | check
  theme-github | GitHub | | check
  theme-gothic | Gothic | | check
  theme-newsprint | Newsprint | | check
  theme-night | Night | | check
  theme-pixyll | Pixyll | | check
  theme-whitey | Whitey | | check
Window
  @minimize
  @zoom
  always-on-top | Always on Top | | check
  ---
  @front
Help
  help-quick-start | Quick Start
  help-markdown | Markdown Reference
  help-shortcuts | Keyboard Shortcuts
`;

// Linux shortcuts that differ from the plain reading of the keys above
// (⌘ and ⌃ both become Ctrl there, so some pairs would collide, and Ctrl+X,
// C, V and A belong to the clipboard items). Shift with a digit or a
// punctuation key is written as the character Shift gives (US layout), since
// GTK matches the shifted character: ⇧⌘= is Ctrl++. One line per id:
// "id | keys" in the words Ctrl, Alt, Shift joined by "+"; "@name" lines give
// system items their Linux keys. The host reads this text the same way as the
// one above.
export const LINUX_KEYS = `
outline | Ctrl+Alt+1
articles | Ctrl+Alt+2
file-tree | Ctrl+Alt+3
export-pdf | Ctrl+Shift+E
export-previous | Ctrl+Shift+R
image-insert | Ctrl+Alt+I
comment | Ctrl+Alt+/
task-toggle | Ctrl+Shift+X
replace | Ctrl+H
fullscreen | F11
zoom-in | Ctrl++
zoom-out | Ctrl+_
zoom-reset | Ctrl+)
strike | Ctrl+~
@cut | Ctrl+X
@copy | Ctrl+C
@paste | Ctrl+V
@select-all | Ctrl+A
`;

// Linux names of the items whose label above names the Mac's own places
// ("Finder"): what file managers here call the same act. One line per id,
// "id | label"; the host reads this text the same way as the ones above.
export const LINUX_LABELS = `
reveal-in-finder | Show in Files
image-reveal | Show in Files
`;
