"use client";
// Page frame, statistics and empty states of the library screens.
import type { CSSProperties, ReactNode } from "react";
import { cn } from "@/ui";

export interface DashboardPageProps {
  title: ReactNode;
  subtitle?: ReactNode;
  actions?: ReactNode;
  back?: { label: string; onClick: () => void };
  width?: "wide" | "narrow";
  children?: ReactNode;
}

export function DashboardPage({ title, subtitle, actions, back, width = "wide", children }: DashboardPageProps) {
  return (
    <div className="tq-dash-page" data-width={width}>
      {back && (
        <button type="button" className="tq-dash-back" onClick={back.onClick}>
          {"← "}
          {back.label}
        </button>
      )}
      <div className="tq-dash-head">
        <div className="tq-dash-titles">
          <h1 className="tq-dash-title">{title}</h1>
          {subtitle != null && <p className="tq-dash-subtitle">{subtitle}</p>}
        </div>
        {actions != null && <div className="tq-dash-actions">{actions}</div>}
      </div>
      {children}
    </div>
  );
}

export function StatGrid({ children }: { children?: ReactNode }) {
  return <div className="tq-dash-stats">{children}</div>;
}

export function StatTile({ icon, label, value, note }: { icon: ReactNode; label: string; value: string; note: string }) {
  return (
    <div className="tq-dash-stat" data-slot="card">
      <div className="tq-dash-stat-label">
        {icon}
        <span>{label}</span>
      </div>
      <div className="tq-dash-stat-value num">{value}</div>
      <div className="tq-dash-stat-note type-small">{note}</div>
    </div>
  );
}

export interface EmptyStateProps {
  icon: ReactNode;
  title: string;
  text: string;
  actions?: ReactNode;
  compact?: boolean;
  style?: CSSProperties;
}

export function EmptyState({ icon, title, text, actions, compact = false }: EmptyStateProps) {
  return (
    <div className={cn("tq-dash-empty")} data-compact={compact ? "" : undefined}>
      <div className="tq-dash-empty-icon">{icon}</div>
      <h2 className="tq-dash-empty-title">{title}</h2>
      <p className="tq-dash-empty-text">{text}</p>
      {actions != null && <div className="tq-dash-empty-actions">{actions}</div>}
    </div>
  );
}
