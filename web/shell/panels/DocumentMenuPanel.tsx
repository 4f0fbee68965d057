"use client";
// The right edge's menu: the document's name and state, then the menu rows.
import { useSyncExternalStore } from "react";
import { useEffectiveTheme, useSettings } from "@/render/reading";
import { subscribeCommandAvailability, unavailableCommandIds } from "../commands";
import { Icon } from "@/ui/icons";
import { docActions, getDocState, hasFile, isDirty, useDocState } from "@/core/store";
import { Badge, IconButton, isMenuAction } from "@/ui";
import { documentMenuItems } from "./document-menu-items";

const availabilityKey = () => unavailableCommandIds().join(" ");

export function DocumentMenuPanel({ embedded }: { embedded: boolean }) {
  // The rows depend on these; reading them here re-renders the list when they change.
  const doc = useDocState((s) => s);
  useSettings();
  useEffectiveTheme();
  useSyncExternalStore(subscribeCommandAvailability, availabilityKey, availabilityKey);
  const dirty = isDirty(doc);
  const items = documentMenuItems(embedded);
  const run = (select: () => void) => {
    select();
    if (getDocState().side === "menu") docActions.side(null);
  };
  return (
    <div className="tq-docmenu">
      <div className="tq-docmenu-head">
        <span className="tq-docmenu-name" title={doc.name}>
          {doc.name}
        </span>
        {dirty ? <Badge tone="brand">Edited</Badge> : !hasFile(doc) && !embedded ? <Badge tone="neutral">Draft</Badge> : null}
      </div>
      <div className="tq-panel-scroll scroll-thin">
        {items.map((item, i) => {
          if (item.type === "separator") return <hr key={i} className="tq-docmenu-sep" />;
          if (!isMenuAction(item)) return null;
          return (
            <button key={i} type="button" className="tq-row" disabled={item.disabled} onClick={() => run(item.onSelect)}>
              {item.icon}
              <span className="tq-row-label">{item.label}</span>
              {item.hint && <kbd className="tq-row-hint">{item.hint}</kbd>}
            </button>
          );
        })}
      </div>
    </div>
  );
}

export function PanelHeader({ title, onBack }: { title: string; onBack: () => void }) {
  return (
    <div className="tq-panel-head">
      <IconButton label="Back to the menu" onClick={onBack}>
        <Icon name="chevron-left" />
      </IconButton>
      <h2 className="tq-panel-title">{title}</h2>
    </div>
  );
}
