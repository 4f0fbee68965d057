// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { EditorSelection, EditorState, type Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { blockMarkdown } from "../../live/language";
import { liveMarkdown, liveField } from "../../live/field";
import { toggleFormat, activeFormats, type FormatName } from "../spans";
import { applyLink, linkAt } from "../links";
import { setHeadingLevel, toggleLinePrefix, indentListItem, type LineKind } from "../lines";
import { clearFormatting } from "../clear";
import { markAwareDelete } from "../delete";

// Commands run on a real editor view (jsdom) over the Markdown text; "|"
// marks the caret and "«…»" the selection in the cases.

// jsdom measures nothing; the editor's measuring needs the calls to exist.
Range.prototype.getClientRects = () => [] as unknown as DOMRectList;
Range.prototype.getBoundingClientRect = () => new DOMRect();

function view(marked: string, extra: Extension[] = []): EditorView {
  let doc = marked;
  let anchor: number;
  let head: number;
  if (doc.includes("«")) {
    anchor = doc.indexOf("«");
    doc = doc.replace("«", "");
    head = doc.indexOf("»");
    doc = doc.replace("»", "");
  } else {
    anchor = head = doc.indexOf("|");
    doc = doc.replace("|", "");
  }
  const state = EditorState.create({
    doc,
    selection: EditorSelection.single(anchor, head),
    extensions: [blockMarkdown(), liveMarkdown(), ...extra],
  });
  return new EditorView({ state, parent: document.body });
}

function show(v: EditorView): string {
  const { from, to } = v.state.selection.main;
  const text = v.state.doc.toString();
  return from === to ? text.slice(0, from) + "|" + text.slice(from) : text.slice(0, from) + "«" + text.slice(from, to) + "»" + text.slice(to);
}

describe("toggleFormat", () => {
  it.each<[string, FormatName, string]>([
    ["a wo|rd b", "bold", "a **«word»** b"],
    ["a **«word»** b", "bold", "a «word» b"],
    ["x | y", "bold", "x **|** y"],
    ["**a«b»**", "bold", "**a**«b»"],
    ["**ab «cd»**", "bold", "ab «cd»"],
    ["**a** «b»", "bold", "**a «b»**"],
    ["a *it«al* more» z", "italic", "a *it«al more»* z"],
    ["foo«(bar)»baz", "bold", "**foo«(bar)»baz**"],
    ["a «word» b", "mark", "a <mark>«word»</mark> b"],
    ["a <mark>«word»</mark> b", "mark", "a «word» b"],
    ["a «word» b", "strike", "a ~~«word»~~ b"],
    ["a «word» b", "code", "a `«word»` b"],
  ])("%s with %s → %s", (start, name, want) => {
    const v = view(start);
    toggleFormat(v, name);
    expect(show(v)).toBe(want);
  });

  it("knows which formats are active at the selection", () => {
    expect([...activeFormats(view("**a *«b»* c**").state)].sort()).toEqual(["bold", "italic"]);
  });
});

describe("links", () => {
  it.each<[string, string, string]>([
    ["see «this» page", "https://x.y", "see [«this»](https://x.y) page"],
    ["see «this» page", "https://x.y/a b", "see [«this»](<https://x.y/a b>) page"],
    ["see [t|his](https://old) page", "https://new", "see [t|his](https://new) page"],
    ["see [t|his](https://old) page", "", "see t|his page"],
    ["go | now", "https://x.y", "go [«https://x.y»](https://x.y) now"],
  ])("%s + %j → %s", (start, address, want) => {
    const v = view(start);
    applyLink(v, address);
    expect(show(v)).toBe(want);
  });

  it("a footnote reference is no link", () => {
    expect(linkAt(view("a [^n|] b").state, 5)).toBeNull();
  });
});

describe("line commands", () => {
  it.each<[string, number, string]>([
    ["## Tit|le", 2, "Tit|le"],
    ["### Tit|le", 2, "## Tit|le"],
    ["# Tit|le", 0, "Tit|le"],
    ["Tit|le", 1, "# Tit|le"],
  ])("heading %s, level %i → %s", (start, level, want) => {
    const v = view(start);
    setHeadingLevel(level)(v);
    expect(show(v)).toBe(want);
  });

  it.each<[string, LineKind, string]>([
    ["«a\nb\n\nc»", "ordered", "1. a\n2. b\n\n3. c"],
    ["«1. a\n2. b»", "ordered", "a\nb"],
    ["«- a\nb»", "bullet", "- a\n- b"],
    ["«- a\n- b»", "task", "- [ ] a\n- [ ] b"],
    ["«> a\n> b»", "quote", "a\nb"],
    ["«> a\nb\n\nc»", "quote", "> > a\n> b\n>\n> c"],
  ])("%j as %s → %j", (start, kind, want) => {
    const v = view(start);
    toggleLinePrefix(kind)(v);
    expect(v.state.doc.toString()).toBe(want);
  });

  it("Tab moves a list item under its previous sibling; Shift-Tab back", () => {
    const v = view("- a\n- b|");
    indentListItem(1)(v);
    expect(v.state.doc.toString()).toBe("- a\n  - b");
    indentListItem(-1)(v);
    expect(v.state.doc.toString()).toBe("- a\n- b");
  });
});

describe("clearing and deleting", () => {
  it("clears every format of the selection in one go", () => {
    const v = view("«**a** *b* [c](u) <mark>d</mark> `e`»");
    clearFormatting(v);
    expect(v.state.doc.toString()).toBe("a b c d e");
  });

  it.each<[string, boolean, string]>([
    ["a **bc**| d", false, "a **b**| d"],
    ["a **b**| c", false, "a | c"],
    ["a |**bc** d", true, "a |**c** d"],
    ["- **|b** c", false, "**|b** c"],
  ])("%s (%s) → %s", (start, forward, want) => {
    const v = view(start);
    expect(v.state.field(liveField)).toBeTruthy();
    const handled = markAwareDelete(liveField, forward)(v);
    expect(handled).toBe(true);
    expect(show(v)).toBe(want);
  });
});
