"use client";

import { useDocument } from "@/core/render-context";
import CanvasView from "./CanvasView";

/** The document view: the current document's blocks, editable in place. */
export default function Canvas() {
  const { parsed, lint, render } = useDocument();
  return <CanvasView parsed={parsed} lint={lint} render={render} />;
}
