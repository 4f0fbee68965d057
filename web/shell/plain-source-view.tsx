"use client";
// The whole file as text, until the code-editor source view lands: typing
// edits the document through the store, one coalesced undo step at a time.
import { docActions, useDocState } from "./store";

export function PlainSourceView() {
  const source = useDocState((s) => s.source);
  return (
    <div className="tq-canvas">
      <textarea
        className="tq-plain-source"
        aria-label="Markdown source"
        spellCheck={false}
        value={source}
        onChange={(e) => docActions.edit(e.target.value, true)}
        style={{
          display: "block", width: "100%", maxWidth: 880, minHeight: "100%", margin: "0 auto", padding: "56px 24px 40vh",
          border: 0, outline: "none", resize: "none", background: "transparent", color: "inherit",
          fontFamily: "var(--font-mono)", fontSize: 13.5, lineHeight: 1.7,
        }}
      />
    </div>
  );
}
