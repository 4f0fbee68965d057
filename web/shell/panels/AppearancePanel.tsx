"use client";
// The right edge's appearance sub-panel: the Settings page's option items.
import { Fragment } from "react";
import { optionItems } from "@/library/option-items";

export function AppearancePanel() {
  const items = optionItems("tq-option-wide");
  return (
    <div className="tq-panel-scroll scroll-thin tq-appearance">
      {items.map((item, i) => (
        <Fragment key={item.title}>
          {i > 0 && items[i - 1].group !== item.group && <hr className="tq-appearance-sep" />}
          <div className="tq-appearance-item" data-toggle={item.toggle ? "" : undefined}>
            <span className="section-label">{item.title}</span>
            {item.control}
          </div>
        </Fragment>
      ))}
    </div>
  );
}
