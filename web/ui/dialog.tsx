"use client";
// Modal dialog on the platform's dialog element. The caller owns `open`:
// Escape, the close button and a press on the backdrop only ask to close.
import { useEffect, useId, useRef, type ReactNode, type MouseEvent as ReactMouseEvent } from "react";
import { XIcon } from "./icons";
import { IconButton } from "./button";
import { cn } from "./cn";

export type DialogProps = {
  open: boolean;
  onClose: () => void;
  title?: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  footer?: ReactNode;
  className?: string;
};

export function Dialog({ open, onClose, title, description, children, footer, className }: DialogProps) {
  const ref = useRef<HTMLDialogElement>(null);
  const titleId = useId();
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;
  const openRef = useRef(open);
  openRef.current = open;

  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    if (open && !el.open) {
      if (typeof el.showModal === "function") el.showModal();
      else el.setAttribute("open", "");
      el.querySelector<HTMLElement>("[data-autofocus]")?.focus();
    } else if (!open && el.open) {
      if (typeof el.close === "function") el.close();
      else el.removeAttribute("open");
    }
  }, [open]);

  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    // Escape fires "cancel": keep the dialog open and let the caller decide.
    const onCancel = (e: Event) => {
      e.preventDefault();
      onCloseRef.current();
    };
    // A close the caller did not ask for (e.g. a form with method=dialog).
    const onNativeClose = () => {
      if (openRef.current) onCloseRef.current();
    };
    el.addEventListener("cancel", onCancel);
    el.addEventListener("close", onNativeClose);
    return () => {
      el.removeEventListener("cancel", onCancel);
      el.removeEventListener("close", onNativeClose);
    };
  }, []);

  // A press on the dialog element itself outside its box is a press on the backdrop.
  const onPointerDown = (e: ReactMouseEvent<HTMLDialogElement>) => {
    if (e.target !== e.currentTarget) return;
    const r = e.currentTarget.getBoundingClientRect();
    const inside = e.clientX >= r.left && e.clientX <= r.right && e.clientY >= r.top && e.clientY <= r.bottom;
    if (!inside || (r.width === 0 && r.height === 0)) onClose();
  };

  return (
    <dialog
      ref={ref}
      className={cn("tq-dialog", className)}
      aria-labelledby={open && title != null ? titleId : undefined}
      onMouseDown={onPointerDown}
    >
      {open && (
        <>
          <div className="tq-dialog-head">
            {title != null && (
              <h2 id={titleId} className="tq-dialog-title">
                {title}
              </h2>
            )}
            {description != null && <p className="tq-dialog-desc">{description}</p>}
            <IconButton label="Close" className="tq-dialog-close" onClick={onClose}>
              <XIcon />
            </IconButton>
          </div>
          <div className="tq-dialog-body">{children}</div>
          {footer != null && <div className="tq-dialog-foot">{footer}</div>}
        </>
      )}
    </dialog>
  );
}
