"use client";
// Renders the page's one open context menu (see context-menu.ts).
import { useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore, type KeyboardEvent } from "react";
import { closeContextMenu, contextMenuState, typedText, type ContextMenuState } from "./context-menu";
import { isMenuAction, type MenuAction } from "./menu-item";
import { placeMenu, stepEnabled } from "./menu-geometry";

export function ContextMenuHost() {
  const state = useSyncExternalStore(contextMenuState.subscribe, contextMenuState.get, contextMenuState.getServer);
  if (!state) return null;
  return <OpenMenu key={menuKey(state)} state={state} />;
}

// A new menu (even with the same items) mounts afresh so it is measured again.
const keys = new WeakMap<ContextMenuState, number>();
let keySeq = 0;
function menuKey(state: ContextMenuState): number {
  let k = keys.get(state);
  if (k === undefined) {
    k = ++keySeq;
    keys.set(state, k);
  }
  return k;
}

function OpenMenu({ state }: { state: ContextMenuState }) {
  const ref = useRef<HTMLDivElement>(null);
  const [pos, setPos] = useState<{ left: number; top: number } | null>(null);

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    // Layout size, not the box on screen: the entrance animation scales it.
    const r = { width: el.offsetWidth, height: el.offsetHeight };
    setPos(
      placeMenu({
        x: state.x,
        y: state.y,
        alignEnd: state.alignEnd,
        width: r.width,
        height: r.height,
        viewportWidth: window.innerWidth,
        viewportHeight: window.innerHeight,
      }),
    );
  }, [state]);

  useEffect(() => {
    if (!pos) return;
    rows(ref.current).find((b) => b.getAttribute("aria-disabled") !== "true")?.focus({ preventScroll: true });
  }, [pos]);

  useEffect(() => {
    // Capture phase: the menu closes before anything else sees the press.
    const onDown = (e: MouseEvent) => {
      if (ref.current && e.target instanceof Node && ref.current.contains(e.target)) return;
      closeContextMenu();
    };
    const onClose = () => closeContextMenu();
    window.addEventListener("mousedown", onDown, true);
    window.addEventListener("resize", onClose);
    window.addEventListener("blur", onClose);
    return () => {
      window.removeEventListener("mousedown", onDown, true);
      window.removeEventListener("resize", onClose);
      window.removeEventListener("blur", onClose);
    };
  }, []);

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const list = rows(ref.current);
    const enabled = list.map((b) => b.getAttribute("aria-disabled") !== "true");
    const at = list.indexOf(document.activeElement as HTMLButtonElement);
    let target = -1;
    switch (e.key) {
      case "Escape":
      case "Tab":
        e.preventDefault();
        closeContextMenu();
        return;
      case "ArrowDown":
        target = stepEnabled(enabled, at < 0 ? -1 : at, 1);
        break;
      case "ArrowUp":
        target = stepEnabled(enabled, at < 0 ? list.length : at, -1);
        break;
      case "Home":
        target = stepEnabled(enabled, -1, 1);
        break;
      case "End":
        target = stepEnabled(enabled, list.length, -1);
        break;
      default: {
        // A menu that passes typing on closes and hands over the character.
        const text = state.onType ? typedText(e.nativeEvent) : null;
        if (text === null) return;
        e.preventDefault();
        const onType = state.onType!;
        closeContextMenu();
        onType(text);
        return;
      }
    }
    e.preventDefault();
    if (target >= 0) list[target].focus({ preventScroll: true });
  };

  const run = (item: MenuAction) => {
    if (item.disabled) return;
    closeContextMenu();
    item.onSelect();
  };

  return (
    <div
      ref={ref}
      role="menu"
      aria-label={state.label}
      className="tq-menu scroll-thin"
      style={pos ? { left: pos.left, top: pos.top } : { left: -9999, top: -9999 }}
      onKeyDown={onKeyDown}
      onContextMenu={(e) => e.preventDefault()}
    >
      {state.items.map((item, i) => {
        if (item.type === "separator") return <div key={i} role="separator" className="tq-menu-sep" />;
        if (item.type === "label") {
          return (
            <div key={i} role="presentation" className="tq-menu-section section-label">
              {item.label}
            </div>
          );
        }
        if (!isMenuAction(item)) return null;
        return (
          <button
            key={i}
            type="button"
            role="menuitem"
            tabIndex={-1}
            className="tq-menu-item"
            aria-disabled={item.disabled ? true : undefined}
            data-destructive={item.destructive ? "" : undefined}
            onClick={() => run(item)}
          >
            {item.icon}
            <span className="tq-menu-label">{item.label}</span>
            {item.hint && <span className="tq-menu-hint">{item.hint}</span>}
          </button>
        );
      })}
    </div>
  );
}

function rows(menu: HTMLElement | null): HTMLButtonElement[] {
  return menu ? Array.from(menu.querySelectorAll<HTMLButtonElement>('[role="menuitem"]')) : [];
}
