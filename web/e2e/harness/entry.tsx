// Test-only bundle injected into the /app page by the browser tests: it
// exposes the rendering and kit modules so the tests drive them in a real
// browser without adding a page to the product.
import { createElement, useState, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { flushSync } from "react-dom";
import MarkdownIt from "markdown-it";
import { sanitizeHtml } from "@/render/sanitize";
import { documentHeadCss, documentCss, themeBootstrapScript } from "@/render/document-css";
import { parseDocument } from "@/render/blocks";
import { renderCache, renderCacheKey } from "@/render/render-cache";
import { ProgressiveRender, pendingHeight } from "@/render/progressive";
import { Dialog } from "@/ui/dialog";
import { ContextMenuHost } from "@/ui/context-menu-host";
import { openContextMenu, closeContextMenu } from "@/ui/context-menu";
import { ToastHost } from "@/ui/toast-host";
import { toast, toastError } from "@/core/toast";
import { SegmentedControl } from "@/ui/segmented";
import { Button } from "@/ui/button";

let root: Root | null = null;
function mount(node: ReactNode): void {
  let host = document.getElementById("tq-harness");
  if (!host) {
    host = document.createElement("div");
    host.id = "tq-harness";
    // The app shell fills the window and the body does not scroll: float above it.
    host.style.cssText = "position:fixed;top:0;left:0;z-index:40;padding:8px;background:var(--background)";
    document.body.appendChild(host);
  }
  root ??= createRoot(host);
  flushSync(() => root!.render(node));
}

/** A dialog whose caller closes it on request, counting the requests. */
function DialogDemo() {
  const [open, setOpen] = useState(true);
  const [asks, setAsks] = useState(0);
  return createElement(
    "div",
    null,
    createElement("output", { id: "asks" }, String(asks)),
    createElement(Button, { id: "reopen", onClick: () => setOpen(true) }, "Open"),
    createElement(
      Dialog,
      {
        open,
        onClose: () => {
          setAsks((n) => n + 1);
          setOpen(false);
        },
        title: "Rename",
        description: "Give the document a new name.",
        footer: createElement(Button, null, "Save"),
      },
      createElement("input", { id: "first" }),
      createElement("input", { id: "auto", "data-autofocus": "" }),
    ),
  );
}

function SegDemo() {
  const [v, setV] = useState("a");
  return createElement(SegmentedControl, {
    label: "Size",
    value: v,
    onChange: setV,
    options: [
      { value: "a", label: "A" },
      { value: "b", label: "B" },
      { value: "c", label: "C" },
    ],
  });
}

const md = new MarkdownIt({ html: true, linkify: true });

Object.assign(window, {
  __tq: {
    sanitizeHtml,
    documentHeadCss,
    documentCss,
    themeBootstrapScript,
    parseDocument,
    renderCache,
    renderCacheKey,
    ProgressiveRender,
    pendingHeight,
    rawRender: (text: string) => md.render(text),
    mountDialog: () => mount(createElement(DialogDemo)),
    mountSegmented: () => mount(createElement(SegDemo)),
    mountMenuHost: () => mount(createElement("div", null, createElement(ContextMenuHost), createElement(ToastHost))),
    openContextMenu,
    closeContextMenu,
    toast,
    toastError,
  },
});
