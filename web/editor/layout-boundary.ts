/**
 * Makes an editor's wrapper a layout boundary: its height is set from the
 * editor's own height, so a keystroke that does not change the height lays
 * out only the editor, not the thousands of blocks of the page around it.
 * Answers the function that undoes it.
 */
export function containEditorLayout(wrapper: HTMLElement, inner: HTMLElement): () => void {
  const fit = () => {
    // With border-box sizing the height must also hold the wrapper's own padding and border.
    const cs = getComputedStyle(wrapper);
    const frame =
      cs.boxSizing === "border-box"
        ? [cs.paddingTop, cs.paddingBottom, cs.borderTopWidth, cs.borderBottomWidth].reduce((sum, v) => sum + (parseFloat(v) || 0), 0)
        : 0;
    wrapper.style.height = `${inner.getBoundingClientRect().height + frame}px`;
  };
  wrapper.style.contain = "size layout";
  fit();
  if (typeof ResizeObserver === "undefined") {
    wrapper.style.contain = "";
    wrapper.style.height = "";
    return () => undefined;
  }
  const observer = new ResizeObserver(fit);
  observer.observe(inner);
  return () => {
    observer.disconnect();
    wrapper.style.contain = "";
    wrapper.style.height = "";
  };
}
