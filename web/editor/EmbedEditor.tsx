"use client";
// A paragraph that is only a web address, shown as its link card: the
// address in a field, the card following it after a short pause.

import { useEffect, useMemo, useRef, useState } from "react";
import { LinkEmbed } from "@/links/LinkEmbed";
import { Button, TextInput } from "@/ui";
import { bareUrl } from "./bare-url";
import { doneOnBlur, keepEditorFocus } from "./blur";
import type { BlockEditorProps } from "./protocol";

export const EMBED_PREVIEW_MS = 500;

export default function EmbedEditor({ initial, line, onChange, onDone }: BlockEditorProps) {
  const opened = useMemo(() => bareUrl(initial) ?? "", [initial]);
  const [field, setField] = useState(opened);
  const address = field.trim();
  const [shown, setShown] = useState(opened);
  const done = useRef(onDone);
  done.current = onDone;

  const first = useRef(true);
  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    // An unchanged address reports the block as it was, angle brackets and all.
    onChange(address === opened ? initial : address);
    const timer = window.setTimeout(() => setShown(address), EMBED_PREVIEW_MS);
    return () => window.clearTimeout(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [address]);

  const onBlur = useMemo(() => doneOnBlur(() => done.current()), []);
  return (
    <div className="tq-block tq-edit" data-kind="paragraph" data-line={line} data-live="" onBlur={onBlur} onPointerDown={keepEditorFocus}>
      <p onClick={(e) => e.preventDefault()}>{shown && <LinkEmbed href={shown} />}</p>
      <div className="tq-anchor">
        <div
          className="tq-edit tq-pop"
          onKeyDown={(e) => {
            if (e.key === "Escape" || e.key === "Enter") {
              e.preventDefault();
              done.current();
            }
          }}
        >
          <label>
            Link address
            <TextInput autoFocus spellCheck={false} value={field} onChange={(e) => setField(e.target.value)} />
          </label>
          <div>
            <Button variant="tertiary" onClick={() => done.current()}>
              Done
            </Button>
          </div>
        </div>
      </div>
    </div>
  );
}
