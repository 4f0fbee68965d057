"use client";

import TableEditor from "@/tables/TableEditor";
import CodeBlockEditor from "./CodeBlockEditor";
import DetailsEditor from "./DetailsEditor";
import EmbedEditor from "./EmbedEditor";
import FigureEditor from "./FigureEditor";
import ImageEditor from "./ImageEditor";
import ProseEditor from "./prose/ProseEditor";
import type { EditSession, LeaveDirection, NoteNumbering } from "./protocol";

export interface BlockEditorHostProps {
  editing: EditSession;
  first: boolean;
  afterHeading: boolean;
  note: NoteNumbering;
  onRestart: (lineOffset: number) => void;
  onJoin: () => boolean;
  onChange: (text: string) => void;
  onDone: () => void;
  onLeave: (direction: LeaveDirection) => void;
  onAfter: () => void;
}

/**
 * Mounts the editor of an edit session by its editor kind. The prose editor
 * closes on Mod-Enter and joins on Backspace, the others open a paragraph
 * below. A footnote ("note") opens in the footnote editor inside the rendered
 * list, which the canvas mounts itself, so it never comes here.
 */
export default function BlockEditor(props: BlockEditorHostProps) {
  const { editing } = props;
  const common = {
    initial: editing.initial,
    caret: editing.caret,
    line: editing.start,
    onChange: props.onChange,
    onDone: props.onDone,
    onLeave: props.onLeave,
    onAfter: props.onAfter,
  };
  if (editing.editor === "code") return <CodeBlockEditor {...common} kind={editing.kind} />;
  if (editing.editor === "details") return <DetailsEditor {...common} />;
  if (editing.editor === "image") return <ImageEditor {...common} />;
  if (editing.editor === "embed") return <EmbedEditor {...common} />;
  if (editing.editor === "figure") {
    const kind = editing.kind === "diagram" || editing.kind === "math" ? editing.kind : "html";
    return <FigureEditor {...common} kind={kind} />;
  }
  if (editing.editor === "table") return <TableEditor {...common} />;
  return (
    <ProseEditor
      {...common}
      first={props.first}
      afterHeading={props.afterHeading}
      note={props.note}
      onRestart={props.onRestart}
      onJoin={props.onJoin}
    />
  );
}
