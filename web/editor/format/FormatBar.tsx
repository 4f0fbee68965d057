"use client";

import { useEffect, useRef, useState, type FormEvent, type KeyboardEvent } from "react";
import { createPortal } from "react-dom";
import { useSettings } from "@/render/reading";
import { Icon } from "@/ui/icons";
import { peekLink } from "../link-peek";
import { BarButton, BarSeparator, FormatRow } from "./buttons";
import { editLinkTitle } from "./hints";
import { applyLink } from "./links";
import { setHeadingLevel } from "./lines";
import { toggleFormat } from "./spans";
import type { FormatBarState } from "./tracker";
import "./format.css";

const keepSelection = (event: React.PointerEvent | React.MouseEvent) => {
  if (!(event.target as Element).closest("input")) event.preventDefault();
};

/** The floating bar over a selection in a block editor. */
export default function FormatBar({ bar, blocks }: { bar: FormatBarState; blocks: boolean }) {
  const { toolbar } = useSettings();
  const view = bar.view;
  const sel = view.state.selection.main;
  const selKey = `${sel.from}:${sel.to}`;
  const [form, setForm] = useState<{ key: string; value: string } | null>(null);
  const last = useRef(bar);

  useEffect(() => {
    const previous = last.current;
    last.current = bar;
    if (bar.asked) setForm({ key: selKey, value: bar.link ?? "" });
    else if (previous !== bar) setForm((f) => (f && f.key !== selKey ? null : f));
  }, [bar, selKey]);

  const edit = view.dom.closest(".tq-edit");
  if (!edit) return null;

  const close = () => {
    setForm(null);
    view.focus();
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const value = form?.value ?? "";
    setForm(null);
    applyLink(view, value);
  };
  const onKey = (event: KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      close();
    }
  };

  let body: React.ReactNode = null;
  if (form) {
    body = (
      <form className="tq-format-link" onSubmit={submit}>
        <Icon name="link" aria-hidden="true" />
        <input
          autoFocus
          value={form.value}
          placeholder="Paste or type a link"
          aria-label="Link address"
          onChange={(e) => setForm({ key: form.key, value: e.target.value })}
          onKeyDown={onKey}
        />
      </form>
    );
  } else if (sel.empty && bar.link !== null) {
    const href = bar.link;
    body = (
      <>
        <span className="tq-format-href" title={href || "No address"}>
          {href || "No address"}
        </span>
        <BarSeparator />
        <BarButton
          label="Open link"
          title="Open link"
          icon="external-link"
          disabled={!href}
          onClick={() => peekLink(href, new MouseEvent("click"))}
        />
        <BarButton label="Edit link" title={editLinkTitle()} icon="pencil" onClick={() => setForm({ key: selKey, value: href })} />
        <BarButton label="Remove link" title="Remove link" icon="link-off" onClick={() => applyLink(view, "")} />
      </>
    );
  } else if (!toolbar) {
    body = (
      <FormatRow
        headings={blocks}
        level={bar.level}
        formats={bar.formats}
        inLink={bar.link !== null}
        onHeading={(level) => setHeadingLevel(level)(view)}
        onFormat={(name) => toggleFormat(view, name)}
        onLink={() => setForm({ key: selKey, value: bar.link ?? "" })}
      />
    );
  }
  if (!body) return null;
  return createPortal(
    <div
      className="tq-format"
      role="toolbar"
      aria-label="Format"
      data-below={bar.bottom ? "" : undefined}
      style={{ left: bar.left, top: bar.top }}
      onPointerDown={keepSelection}
      onMouseDown={keepSelection}
    >
      {body}
    </div>,
    edit,
  );
}
