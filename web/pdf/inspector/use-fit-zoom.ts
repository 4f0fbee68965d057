"use client";
// The fit-to-width zoom, measured on the stage whenever it or the page width changes.
import { useEffect, useState } from "react";
import { fitZoomFor } from "./zoom";

export function useFitZoom(stage: HTMLElement | null, pageWidthPx: number): number {
  const [fit, setFit] = useState(1);
  useEffect(() => {
    if (!stage) return;
    const measure = () => setFit(fitZoomFor(stage.clientWidth, pageWidthPx));
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(stage);
    return () => observer.disconnect();
  }, [stage, pageWidthPx]);
  return fit;
}
