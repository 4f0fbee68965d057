"use client";
import { useSyncExternalStore } from "react";
import { CheckIcon, CircleAlertIcon } from "./icons";
import { subscribeToasts, toastServerSnapshot, toastSnapshot } from "@/core/toast";

export function ToastHost() {
  const list = useSyncExternalStore(subscribeToasts, toastSnapshot, toastServerSnapshot);
  return (
    <div role="status" aria-live="polite" className="tq-toasts">
      {list.map((t) => (
        <div key={t.id} className="tq-toast" data-tone={t.tone}>
          {t.tone === "error" ? <CircleAlertIcon /> : <CheckIcon />}
          <span>{t.message}</span>
        </div>
      ))}
    </div>
  );
}
