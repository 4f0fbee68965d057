// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { containEditorLayout } from "../layout-boundary";

class FakeResizeObserver {
  static last: FakeResizeObserver | null = null;
  constructor(readonly callback: () => void) {
    FakeResizeObserver.last = this;
  }
  observe() {}
  disconnect() {
    FakeResizeObserver.last = null;
  }
}

describe("containEditorLayout", () => {
  it("follows the editor's height, padding included, and undoes itself", () => {
    (globalThis as { ResizeObserver?: unknown }).ResizeObserver = FakeResizeObserver;
    const wrapper = document.createElement("div");
    wrapper.style.boxSizing = "border-box";
    wrapper.style.padding = "6px 0 4px";
    wrapper.style.border = "1px solid";
    const inner = document.createElement("div");
    wrapper.appendChild(inner);
    document.body.appendChild(wrapper);
    let height = 40;
    inner.getBoundingClientRect = () => ({ height }) as DOMRect;

    const release = containEditorLayout(wrapper, inner);
    expect(wrapper.style.contain).toBe("size layout");
    expect(wrapper.style.height).toBe("52px");
    height = 60;
    FakeResizeObserver.last!.callback();
    expect(wrapper.style.height).toBe("72px");
    release();
    expect(wrapper.style.contain).toBe("");
    expect(wrapper.style.height).toBe("");
    expect(FakeResizeObserver.last).toBeNull();
  });
});
