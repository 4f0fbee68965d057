"use client";
// A paragraph that is one image: its address and description in two fields
// under a preview that follows them after a short pause.

import { useEffect, useMemo, useRef, useState } from "react";
import { useDocument } from "@/core/render-context";
import { Button, TextInput } from "@/ui";
import { doneOnBlur, keepEditorFocus } from "./blur";
import { buildImageText, cleanDescription, parseImageText } from "./image-text";
import type { BlockEditorProps } from "./protocol";

export const IMAGE_PREVIEW_MS = 400;

export default function ImageEditor({ initial, line, onChange, onDone }: BlockEditorProps) {
  const { preview } = useDocument();
  const start = useMemo(() => parseImageText(initial), [initial]);
  const [description, setDescription] = useState(start.description);
  const [address, setAddress] = useState(start.address);
  const [shown, setShown] = useState(() => buildImageText(start));
  const done = useRef(onDone);
  done.current = onDone;

  const text = buildImageText({ description, address: address.trim(), title: start.title });
  const first = useRef(true);
  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    onChange(text === initial.trim() ? initial : text);
    const timer = window.setTimeout(() => setShown(text), IMAGE_PREVIEW_MS);
    return () => window.clearTimeout(timer);
    // onChange is the canvas's latest callback; the text alone drives this.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [text]);

  const onBlur = useMemo(() => doneOnBlur(() => done.current()), []);
  const keys = (e: React.KeyboardEvent) => {
    if (e.key === "Escape" || e.key === "Enter") {
      e.preventDefault();
      done.current();
    }
  };
  return (
    <div className="tq-block tq-edit" data-kind="paragraph" data-line={line} data-live="" onBlur={onBlur} onPointerDown={keepEditorFocus}>
      <div dangerouslySetInnerHTML={{ __html: preview(shown) }} />
      <div className="tq-anchor">
        <div className="tq-edit tq-pop" onKeyDown={keys}>
          <label>
            Image address
            <TextInput autoFocus spellCheck={false} value={address} onChange={(e) => setAddress(e.target.value)} />
          </label>
          <label>
            Description
            <TextInput
              placeholder="What the picture shows"
              value={description}
              onChange={(e) => setDescription(cleanDescription(e.target.value))}
            />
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
