"use client";
// A full-width notice row: icon, text and a group of actions; wraps on narrow windows.
import type { ReactNode } from "react";

export function NoticeBar({ icon, children, actions }: { icon?: ReactNode; children: ReactNode; actions?: ReactNode }) {
  return (
    <div
      className="tq-notice"
      role="status"
      style={{
        display: "flex",
        flexWrap: "wrap",
        alignItems: "center",
        gap: "8px 12px",
        padding: "8px 16px",
        background: "var(--muted)",
        borderBottom: "1px solid var(--border)",
      }}
    >
      {icon ? <span className="tq-notice-icon" aria-hidden="true" style={{ display: "inline-flex" }}>{icon}</span> : null}
      <span className="tq-notice-text" style={{ flex: "1 1 240px" }}>{children}</span>
      {actions ? <span className="tq-notice-actions" style={{ display: "inline-flex", gap: 8, flexWrap: "wrap" }}>{actions}</span> : null}
    </div>
  );
}
