"use client";

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import type { ReactNode } from "react";
import type { Block, ParsedDocument } from "@/render/blocks";
import type { FootnoteEntry } from "@/check/rules";
import { useSettings } from "@/render/reading";
import { useBlockHtml } from "./use-block-html";
import { sliceLines } from "@/render/lines";
import { docActions, getDocState, useDocState } from "@/core/store";
import { setActiveEditChanged, setActiveEditCommit, setActiveEditSource } from "@/core/action-slots";
import { findDock } from "./find-dock-module";
import { findState } from "./find-state";
import { markBrokenImage } from "./broken-image";
import type { CaretTarget } from "./caret";
import { chooseEditor } from "./choose-editor";
import {
  emptyInsert,
  focusTarget,
  insertionLine,
  leaveTarget,
  offsetFromLine,
  planCommit,
  planJoin,
  restartLine,
} from "./line-edits";
import { LinkHover } from "@/links/LinkHover";
import type { EditInsert, EditSession, LeaveDirection, NoteNumbering } from "./protocol";
import { REDO_EVENT, UNDO_EVENT } from "@/core/undo-events";
import CanvasAids, { type CanvasEditApi } from "./hover/CanvasAids";
import { ANCHOR_EVENT, pageBlockAtLine } from "./page-blocks";
import { useBlockChunks, type ChunkLayout, type DrawnRange } from "./use-block-chunks";
import { chunkAt, firstEndingAfter } from "./block-chunks";
import { useChunkParking } from "./use-chunk-parking";
import { useSelectionHold } from "./use-selection-hold";
import { editorCode, loadEditorCode } from "./editor-code";
import { useKeysWhileLoading } from "./keys-while-loading";
import { useLazyModule } from "@/core/lazy-module";
import { afterFirstPaint } from "@/core/after-first-paint";
import { jumpToTop } from "./jump-scroll";
import { installScrollKeys } from "./scroll-keys";
import { placeBlock, recallPosition, rememberPosition, topOfView } from "./reading-position";
import { useCanvasClicks, type CanvasLive } from "./use-canvas-clicks";
import { blockText, bareLinkOf, BlockView, type BlockElement } from "./BlockView";

/** What the canvas reads of the rendering context. */
export interface CanvasDocument {
  parsed: ParsedDocument;
  lint: { footnotes: readonly FootnoteEntry[] };
  render: (block: Block) => string;
}

const FLASH_MS = 1400;
const EMPTY_HINT = "Click to start writing, or paste Markdown.";

// Focus requests already handled; module-level so that a canvas mounted again
// (after the source view, say) does not replay an old request.
let handledNonce = 0;

/**
 * The document as rendered blocks, with at most one block open in an editor
 * in its place. Leaving the editor writes back exactly that block's lines as
 * one undo step.
 */
export default function CanvasView({ parsed, lint, render }: CanvasDocument) {
  const settings = useSettings();
  const { previews, readonly, focus: focusMode, typewriter } = settings;
  const focus = useDocState((s) => s.focus);
  const docId = useDocState((s) => s.id);

  const [opened, setEditing] = useState<EditSession | null>(null);
  // Until the editors' code is there, an opened block stays drawn as it was;
  // its editor then mounts in its place and finds the clicked point in it.
  const editors = useLazyModule(editorCode, opened !== null);
  const editing = editors ? opened : null;
  // The find bar: once the first frame is on screen and the page idles, or
  // at once when find is opened before that.
  const [painted, setPainted] = useState(() => findDock.current() !== null);
  useEffect(() => afterFirstPaint(() => setPainted(true)), []);
  const findOpen = useSyncExternalStore(findState.subscribe, () => findState.get().open, () => false);
  const FindDock = useLazyModule(findDock, painted || findOpen)?.default;
  // Loaded once the document's first frame is painted.
  useEffect(() => {
    let timer = 0;
    const frame = requestAnimationFrame(() => (timer = window.setTimeout(loadEditorCode)));
    return () => {
      cancelAnimationFrame(frame);
      window.clearTimeout(timer);
    };
  }, []);
  const editRef = useRef<EditSession | null>(null);
  const pending = useRef("");
  const sessionCounter = useRef(0);
  const nextCaret = useRef<CaretTarget>("end");
  // Where a join's two texts meet, for the editor that opens over the joined block.
  const joinSeam = useRef<{ line: number; offset: number } | null>(null);
  const suppressClick = useRef(false);
  const scroller = useRef<HTMLDivElement>(null);
  const blockElements = useRef(new WeakMap<Block, BlockElement>());
  const article = useRef<HTMLElement>(null);

  // Latest values for handlers that keep their identity across renders.
  const live = useRef<CanvasLive>({ parsed, lint, previews, readonly, render });
  live.current = { parsed, lint, previews, readonly, render };

  const isProse = useCallback((block: Block, text?: string) => {
    const { parsed: p, previews: pv } = live.current;
    return chooseEditor(block.kind, text ?? blockText(p.lines, block), pv) === "prose";
  }, []);

  const openEdit = useCallback(
    (start: number, end: number, kind: string, caret: CaretTarget, note = -1, insert?: EditInsert) => {
      if (insert && start === end) start = end = insertionLine(live.current.parsed.blocks, start);
      const origin = sliceLines(getDocState().source, start, end);
      const initial = insert ? insert.text : origin;
      pending.current = initial;
      setActiveEditChanged(false);
      sessionCounter.current += 1;
      const next: EditSession = {
        start,
        end,
        kind,
        editor: note === -1 ? chooseEditor(kind, initial, live.current.previews) : "note",
        note,
        caret,
        initial,
        origin,
        keep: insert ? insert.keep : false,
        session: sessionCounter.current,
      };
      editRef.current = next;
      setEditing(next);
    },
    [],
  );

  const commitBlockEdit = useCallback((): number => {
    const edit = editRef.current;
    if (!edit) return 0;
    editRef.current = null;
    // The editor gives up the focus while the page is still laid out: taken
    // away with the editor, the focus would be moved during the update of
    // the block list, which then costs a style pass over the whole page.
    // The scroller takes it, so the keys that scroll the page work at once.
    const active = document.activeElement;
    if (active instanceof HTMLElement && active.closest(".tq-edit")) {
      if (scroller.current) scroller.current.focus({ preventScroll: true });
      else active.blur();
    }
    setEditing(null);
    const plan = planCommit(getDocState().source, edit, pending.current);
    if (plan) docActions.edit(plan.source);
    setActiveEditChanged(false);
    return plan ? plan.delta : 0;
  }, []);

  useKeysWhileLoading(opened !== null && !editors, editing !== null, commitBlockEdit);

  useEffect(() => {
    setActiveEditCommit(commitBlockEdit);
    setActiveEditSource(() => {
      const edit = editRef.current;
      return edit ? (planCommit(getDocState().source, edit, pending.current)?.source ?? null) : null;
    });
    return () => {
      setActiveEditCommit(null);
      setActiveEditSource(null);
      setActiveEditChanged(false);
    };
  }, [commitBlockEdit]);

  // A document that opens takes the keys that scroll it (Page Down, Space,
  // Ctrl+End) without a click, and without opening an editor; before the
  // first paint, so a key pressed as soon as the page shows reaches it.
  useLayoutEffect(() => {
    const active = document.activeElement;
    if (editRef.current || (active && active !== document.body && active.isConnected)) return;
    scroller.current?.focus({ preventScroll: true });
  }, [docId]);

  useLayoutEffect(() => (scroller.current ? installScrollKeys(scroller.current) : undefined), []);

  // Read-only mode closes the open editor at once.
  useEffect(() => {
    if (readonly && editRef.current) commitBlockEdit();
  }, [readonly, commitBlockEdit]);

  // A block in a parked chunk (see use-chunk-parking.ts) is drawn first and
  // then acted on.
  const drawing = useRef<(ChunkLayout & { pin: (key: string) => void }) | null>(null);
  const awaiting = useRef<{ line: number; then: (el: HTMLElement, far: boolean) => void } | null>(null);
  const reveal = useCallback((line: number, then: (el: HTMLElement, far: boolean) => void) => {
    const el = article.current ? pageBlockAtLine(article.current, line) : null;
    if (el) {
      const far = awaiting.current !== null;
      awaiting.current = null;
      then(el, far);
      return;
    }
    const page = drawing.current;
    if (!page || page.starts.length === 0) return;
    const blocks = live.current.parsed.blocks;
    const index = Math.min(firstEndingAfter(blocks, line), blocks.length - 1);
    awaiting.current = { line, then };
    page.pin(page.keys[chunkAt(page.starts, index)]);
  }, []);

  const flash = useCallback(
    (line: number) =>
      reveal(line, (el) => {
        jumpToTop(() => (el.isConnected ? el : article.current && pageBlockAtLine(article.current, line)));
        el.setAttribute("data-flash", "");
        window.setTimeout(() => el.removeAttribute("data-flash"), FLASH_MS);
      }),
    [reveal],
  );

  // A link to a heading or a footnote of the page ("#id") whose block is
  // parked: found by its rendered id, drawn, then shown (see `showAnchor`).
  const revealAnchor = useCallback(
    (id: string) => {
      const selector = `[id="${CSS.escape(id)}"]`;
      const attr = `id="${id.replace(/&/g, "&amp;").replace(/"/g, "&quot;")}"`;
      const { parsed: p, render: html } = live.current;
      // A note's ↩ leads back to its reference, in whichever block cites it.
      const cites = (b: Block) => id.startsWith("fnref") && p.lines.slice(b.start, b.end).some((l) => l.includes("[^"));
      const holder = p.blocks.find((b) => (b.kind === "heading" || b.kind === "footnotes" || cites(b)) && html(b).includes(attr));
      if (holder) reveal(holder.start, (el) => jumpToTop(() => article.current?.querySelector(selector) ?? (el.isConnected ? el : null)));
    },
    [reveal],
  );

  // Focus requests: open the block (edit) or bring it into view. A layout
  // effect, so the editor opens before the next key can reach the page.
  useLayoutEffect(() => {
    if (!focus || focus.nonce === handledNonce) return;
    handledNonce = focus.nonce;
    const target = focusTarget(parsed.blocks, focus.line);
    if (!target) return;
    const seam = joinSeam.current;
    joinSeam.current = null;
    if (focus.edit && !readonly && target.kind !== "footnotes") {
      const atSeam = seam && seam.line >= target.start && seam.line < target.end;
      const caret = atSeam ? offsetFromLine(parsed.lines, target.start, seam.line, seam.offset) : nextCaret.current;
      nextCaret.current = "end";
      openEdit(target.start, target.end, target.kind, caret);
    } else {
      flash(target.start);
    }
  }, [focus, parsed, readonly, openEdit, flash]);

  // ---- editor requests -------------------------------------------------

  const onLeave = useCallback(
    (direction: LeaveDirection) => {
      const edit = editRef.current;
      if (!edit) return;
      const target = leaveTarget(live.current.parsed.blocks, edit, direction);
      if (!target && edit.editor === "prose") return;
      // Above front matter there is nowhere to go: the caret stays.
      if (!target && direction < 0 && edit.kind === "frontmatter" && edit.start === 0) return;
      const d = commitBlockEdit();
      if (!target) {
        const line = direction < 0 ? edit.start : edit.end + d;
        openEdit(line, line, "paragraph", "end", -1, emptyInsert);
        return;
      }
      nextCaret.current = direction < 0 ? "end" : "start";
      docActions.focus(direction > 0 ? target.start + d : target.start, true);
    },
    [commitBlockEdit, openEdit],
  );

  const onAfter = useCallback(() => {
    const edit = editRef.current;
    if (!edit) return;
    const d = commitBlockEdit();
    const line = edit.end + d;
    openEdit(line, line, "paragraph", "end", -1, emptyInsert);
  }, [commitBlockEdit, openEdit]);

  const onRestart = useCallback(
    (offset: number) => {
      const edit = editRef.current;
      if (!edit) return;
      const line = restartLine(getDocState().source, edit, offset);
      commitBlockEdit();
      nextCaret.current = "all";
      docActions.focus(line, true);
    },
    [commitBlockEdit],
  );

  const onJoin = useCallback((): boolean => {
    const edit = editRef.current;
    if (!edit) return false;
    const plan = planJoin(getDocState().source, live.current.parsed.blocks, edit, pending.current, (b, t) =>
      isProse(b, t),
    );
    if (plan.type === "decline") return false;
    if (plan.type === "leave-up") {
      onLeave(-1);
      return true;
    }
    editRef.current = null;
    setEditing(null);
    docActions.edit(plan.source);
    // The join wrote the editor's text: nothing is held outside the store any more.
    setActiveEditChanged(false);
    // The joined lines may now be part of a larger block (a paragraph taken
    // into a list makes the list's later items one list with it): the editor
    // opens over the whole block that holds them once the new text is parsed,
    // else the rest of that block would be hidden while it is open.
    if (plan.open) {
      joinSeam.current = { line: plan.open.start, offset: plan.open.caret };
      docActions.focus(plan.open.start, true);
    }
    return true;
  }, [isProse, onLeave]);

  // ---- pointer and click handling -------------------------------------

  const { onBlockClick, onPointerDownCapture, onMouseDownCapture, onEmptyClick } = useCanvasClicks({
    live,
    article,
    editRef,
    suppressClick,
    nextCaret,
    openEdit,
    commitBlockEdit,
    isProse,
  });

  // Undo that falls out of an editor, and images that fail to load.
  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const undo = () => {
      commitBlockEdit();
      docActions.undo();
    };
    const redo = () => {
      commitBlockEdit();
      docActions.redo();
    };
    const broken = (event: Event) => {
      const target = event.target;
      if (target instanceof HTMLImageElement) markBrokenImage(target);
    };
    el.addEventListener(UNDO_EVENT, undo);
    el.addEventListener(REDO_EVENT, redo);
    el.addEventListener("error", broken, true);
    return () => {
      el.removeEventListener(UNDO_EVENT, undo);
      el.removeEventListener(REDO_EVENT, redo);
      el.removeEventListener("error", broken, true);
    };
  }, [commitBlockEdit]);

  // ---- rendering ---------------------------------------------------------

  const noteNumber: NoteNumbering = useMemo(() => {
    const numbers = new Map<string, string>();
    lint.footnotes
      .filter((f) => f.definition !== null)
      .forEach((f, i) => {
        if (!numbers.has(f.label)) numbers.set(f.label, String(i + 1));
      });
    return (label) => numbers.get(label) ?? label;
  }, [lint]);

  const editorFor = (edit: EditSession): ReactNode => {
    const before = leaveTarget(parsed.blocks, edit, -1);
    // Each session's callbacks act only while it is the open one, so a late
    // blur of an editor already replaced never commits its successor.
    const mine = (fn: () => void) => () => {
      if (editRef.current?.session === edit.session) fn();
    };
    if (!editors) return null;
    const { BlockEditor } = editors;
    return (
      <BlockEditor
        key={edit.session}
        editing={edit}
        first={before === null}
        afterHeading={before?.kind === "heading"}
        note={noteNumber}
        onRestart={(offset) => mine(() => onRestart(offset))()}
        onJoin={() => (editRef.current?.session === edit.session ? onJoin() : false)}
        onChange={(text) => {
          if (editRef.current?.session !== edit.session) return;
          pending.current = text;
          setActiveEditChanged(text !== edit.initial);
        }}
        onDone={mine(commitBlockEdit)}
        onLeave={(direction) => mine(() => onLeave(direction))()}
        onAfter={mine(onAfter)}
      />
    );
  };

  const noteEditorFor = (edit: EditSession, html: string): ReactNode => {
    if (!editors) return null;
    const { FootnoteEditor } = editors;
    return (
    <FootnoteEditor
      key={edit.session}
      initial={edit.initial}
      caret={edit.caret}
      line={edit.start}
      html={html}
      index={edit.note}
      onChange={(text) => {
        if (editRef.current?.session !== edit.session) return;
        pending.current = text;
        setActiveEditChanged(text !== edit.initial);
      }}
      onDone={() => {
        if (editRef.current?.session === edit.session) commitBlockEdit();
      }}
    />
    );
  };

  const htmlAt = useBlockHtml(parsed.blocks, render);
  const chunked = useBlockChunks();
  const layout = chunked.layout(parsed.blocks);
  const selection = useSelectionHold(article, layout.keys);
  const parking = useChunkParking(scroller, article, selection.span, selection.freeze);
  drawing.current = { ...layout, pin: parking.pin };
  useLayoutEffect(() => {
    parking.observe();
    const wait = awaiting.current;
    if (wait) reveal(wait.line, wait.then);
  });
  // A document shown again opens where it was left; leaving notes where that is.
  useLayoutEffect(() => {
    const el = scroller.current;
    if (!docId || !el) return;
    const saved = recallPosition(docId);
    if (saved && saved.line < live.current.parsed.lines.length) {
      reveal(saved.line, (block) =>
        placeBlock(el, block, saved.offset, () => article.current?.getAttribute("aria-busy") === "true"),
      );
    }
    return () => {
      const page = article.current;
      const at = page && el.isConnected ? topOfView(el, page) : null;
      if (at) rememberPosition(docId, at);
    };
  }, [docId, reveal]);

  // The table of contents inside an editor asks for headings it cannot find drawn.
  useEffect(() => {
    const el = article.current;
    if (!el) return;
    const ask = (event: Event) => revealAnchor(String((event as CustomEvent<string>).detail));
    el.addEventListener(ANCHOR_EVENT, ask);
    return () => el.removeEventListener(ANCHOR_EVENT, ask);
  }, [revealAnchor, docId]);

  const aidsApi: CanvasEditApi = useMemo(
    () => ({ current: () => editRef.current, commit: commitBlockEdit, openEdit }),
    [commitBlockEdit, openEdit],
  );

  // The same element as last time for a block that stayed as it was, so
  // React passes over it without comparing its properties.
  const blockElement = (block: Block, html: string | null, linkCard: string | null): ReactNode => {
    const known = blockElements.current.get(block);
    if (known && known.html === html && known.linkCard === linkCard && known.onClick === onBlockClick) return known.element;
    const element = (
      <BlockView
        key={block.key}
        blockKey={block.key}
        kind={block.kind}
        start={block.start}
        lines={block.end - block.start}
        html={html}
        linkCard={linkCard}
        onClick={onBlockClick}
      />
    );
    blockElements.current.set(block, { html, linkCard, onClick: onBlockClick, element });
    return element;
  };
  const blocks = parsed.blocks;
  // Where the open editor stands: before the first block (not a definition)
  // that ends after the edit's first line, or after the last block.
  let editorIndex = -1;
  if (editing && editing.editor !== "note") {
    editorIndex = firstEndingAfter(blocks, editing.start);
    while (editorIndex < blocks.length && blocks[editorIndex].kind === "definitions") editorIndex++;
  } else if (editing) {
    editorIndex = blocks.findIndex((b) => b.kind === "footnotes");
  }
  // Blocks a selection spans are rendered at once: copying takes their text.
  const { starts } = layout;
  const selected = selection.span && starts.length
    ? [starts[selection.span.from] ?? 0, starts[selection.span.to + 1] ?? blocks.length]
    : [0, 0];
  // The block a jump waits for is rendered as it is drawn, not in its turn.
  const waitingFor = awaiting.current;
  const wanted = waitingFor && starts.length ? Math.min(firstEndingAfter(blocks, waitingFor.line), blocks.length - 1) : -1;
  const draw = (from: number, to: number): DrawnRange => {
    const children: (ReactNode | null)[] = [];
    const owners: number[] = [];
    let open = false;
    for (let index = from; index < to; index++) {
      const block = blocks[index];
      if (block.kind === "definitions") continue;
      if (editing && editing.editor !== "note") {
        if (index === editorIndex) {
          owners.push(index);
          children.push(editorFor(editing));
          open = true;
        }
        if (block.start < editing.end && block.end > editing.start) continue;
      }
      const now = (index >= selected[0] && index < selected[1]) || index === wanted;
      const html = now ? htmlAt.now(index) : htmlAt(index, block);
      if (editing && editing.editor === "note" && block.kind === "footnotes") {
        owners.push(index);
        children.push(noteEditorFor(editing, html ?? render(block)));
        open = true;
        continue;
      }
      const linkCard = previews ? bareLinkOf(parsed.lines, block) : null;
      owners.push(index);
      // A block still waiting for its turn is made only if its chunk shows
      // anything else: on a long page a chunk with nothing ready is one placeholder.
      children.push(html === null && linkCard === null ? null : blockElement(block, html, linkCard));
    }
    if (editing && editing.editor !== "note" && editorIndex >= blocks.length && to === blocks.length) {
      owners.push(blocks.length - 1);
      children.push(editorFor(editing));
      open = true;
    }
    return { children, owners, open };
  };
  const openChunk = editorIndex < 0 || starts.length === 0 ? -1 : chunkAt(starts, Math.min(editorIndex, blocks.length - 1));
  const page = chunked.page(blocks, draw, openChunk, parking, (i) => blockElement(blocks[i], null, null));

  return (
    <>
      <div
        className="tq-canvas"
        ref={scroller}
        tabIndex={-1}
        onPointerDownCapture={onPointerDownCapture}
        onMouseDownCapture={onMouseDownCapture}
        onClick={onEmptyClick}
      >
        {FindDock && (
          <FindDock
            page={article}
            scroller={scroller}
            parsed={parsed}
            render={render}
            footnotes={lint.footnotes}
            reveal={reveal}
            drawn={page}
            editing={editing ? { start: editing.start, end: editing.end, note: editing.editor === "note" } : null}
          />
        )}
        {/* A new document mounts a new article: inserting thousands of new
            blocks one by one into the old one costs React time that grows
            with the square of their number. */}
        <article
          key={docId}
          className="md-doc tq-page"
          ref={article}
          aria-busy={htmlAt.busy() || undefined}
          data-selecting={selection.span ? "" : undefined}
          data-editing={focusMode && editing ? "" : undefined}
        >
          {page.length === 0 ? <p style={{ color: "var(--faint-foreground)" }}>{EMPTY_HINT}</p> : page}
          <CanvasAids
            scroller={scroller}
            article={article}
            blocks={parsed.blocks}
            editing={editing}
            readonly={readonly}
            focusMode={focusMode}
            typewriter={typewriter}
            api={aidsApi}
          />
        </article>
      </div>
      {/* Outside the scroller, so clicks on the card never reach the canvas's handlers. */}
      {previews && <LinkHover scroller={scroller} />}
    </>
  );
}

