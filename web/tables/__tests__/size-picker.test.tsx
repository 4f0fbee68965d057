// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { pickTableSize, TableSizePicker } from "../size-picker";
import { filledCellsOutside, gridExtent, initialPickerState, pickerReducer, placePicker, type PickerAction } from "../size-picker-state";
import type { TableSize } from "../clipboard-formats";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

describe("picker state", () => {
  const run = (actions: PickerAction[], current: TableSize | null = null) =>
    actions.reduce(pickerReducer, initialPickerState(current));

  it("typing 1, 2 gives 12; a further 5 caps at 99; backspace goes 12 → 1 → 0", () => {
    const digit = (d: number): PickerAction => ({ type: "digit", digit: d });
    expect(run([digit(1), digit(2)]).chosen.columns).toBe(12);
    expect(run([digit(1), digit(2), digit(5)]).chosen.columns).toBe(99);
    expect(run([digit(1), digit(2), { type: "erase" }]).chosen.columns).toBe(1);
    expect(run([digit(1), digit(2), { type: "erase" }, { type: "erase" }]).chosen).toEqual({ rows: 3, columns: 0 });
  });

  it("arrows step and clamp their own field and make it active; a hover then a digit starts from the hover", () => {
    const s = run([{ type: "step", field: "rows", by: -1 }, { type: "step", field: "rows", by: -1 }, { type: "step", field: "rows", by: -1 }]);
    expect(s.chosen.rows).toBe(1);
    expect(s.field).toBe("rows");
    const h = run([{ type: "hover", size: { rows: 6, columns: 4 } }, { type: "toggle-field" }, { type: "digit", digit: 8 }]);
    expect(h).toMatchObject({ chosen: { rows: 8, columns: 4 }, hover: null, field: "rows", fresh: false });
  });

  it("counts filled cells a shrink drops", () => {
    const rows = [["h", "h"], ["a", ""], ["b", "c"], ["", " "]];
    expect(filledCellsOutside(rows, { rows: 2, columns: 2 })).toBe(2);
    expect(filledCellsOutside(rows, { rows: 4, columns: 1 })).toBe(2);
    expect(filledCellsOutside(rows, { rows: 9, columns: 9 })).toBe(0);
  });

  it.each([
    [{ rows: 1, columns: 1 }, { rows: 10, columns: 6 }],
    [{ rows: 12, columns: 8 }, { rows: 13, columns: 9 }],
    [{ rows: 40, columns: 40 }, { rows: 20, columns: 12 }],
  ])("grid extent of %o is %o", (shown, want) => {
    expect(gridExtent(shown)).toEqual(want);
  });

  it.each([
    ["fits", { x: 100, y: 100 }, { x: 100, y: 100 }],
    ["near the right edge", { x: 950, y: 100 }, { x: 1000 - 200 - 8, y: 100 }],
    ["near the bottom", { x: 100, y: 700 }, { x: 100, y: 800 - 300 - 8 }],
    ["left of the window", { x: -50, y: 10 }, { x: 8, y: 10 }],
  ])("placement: %s", (_n, at, want) => {
    expect(placePicker(at, { width: 200, height: 300 }, { width: 1000, height: 800 })).toEqual(want);
  });
});

describe("TableSizePicker", () => {
  let host: HTMLDivElement;
  let root: Root;
  beforeEach(() => {
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
  });
  afterEach(() => {
    act(() => root.unmount());
    host.remove();
  });

  const key = (k: string, init: KeyboardEventInit = {}) => {
    const ev = new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true, ...init });
    act(() => {
      document.body.dispatchEvent(ev);
    });
    return ev;
  };
  const cell = (c: number, r: number) => host.querySelector<HTMLButtonElement>(`[aria-label="${c} by ${r}"]`)!;
  const outputs = () => Array.from(host.querySelectorAll("output"), (o) => o.textContent);
  const button = () => host.querySelector<HTMLButtonElement>(".tq-btn")!;

  function mount(props: { current?: TableSize; lost?: (s: TableSize) => number } = {}) {
    const onDone = vi.fn();
    act(() => root.render(<TableSizePicker at={{ x: 10, y: 10 }} onDone={onDone} {...props} />));
    return onDone;
  }

  it("shows the insert title, a 6 × 10 grid with the default 3 × 3 lit, and the button", () => {
    mount();
    const dialog = host.querySelector('[role="dialog"]')!;
    expect(dialog.getAttribute("aria-label")).toBe("Insert table");
    expect(host.querySelector("p")!.textContent).toBe("Insert table");
    expect(host.querySelectorAll(".tq-size-grid button")).toHaveLength(60);
    expect(host.querySelectorAll(".tq-size-grid [data-on]")).toHaveLength(9);
    expect(host.querySelectorAll(".tq-size-grid [data-head][data-on]")).toHaveLength(3);
    expect(cell(1, 1).tabIndex).toBe(-1);
    expect(button().textContent).toBe("Insert 3 × 3");
  });

  it("typed digits, backspace to empty, then Enter answers 1", () => {
    const onDone = mount();
    key("1");
    key("2");
    expect(outputs()).toEqual(["12", "3"]);
    expect(host.querySelectorAll(".tq-size-grid button")).toHaveLength(12 * 10);
    key("Backspace");
    key("Backspace");
    expect(outputs()).toEqual(["", "3"]);
    expect(button().textContent).toBe("Insert 1 × 3");
    key("Enter");
    expect(onDone).toHaveBeenLastCalledWith({ rows: 3, columns: 1 });
  });

  it("Enter answers the hovered cell while the button keeps the chosen size", () => {
    const onDone = mount({ current: { rows: 2, columns: 2 } });
    act(() => cell(4, 6).dispatchEvent(new MouseEvent("mouseover", { bubbles: true })));
    expect(outputs()).toEqual(["4", "6"]);
    expect(button().textContent).toBe("Resize 2 × 2");
    key("Enter");
    expect(onDone).toHaveBeenLastCalledWith({ rows: 6, columns: 4 });
    act(() => button().click());
    expect(onDone).toHaveBeenLastCalledWith({ rows: 2, columns: 2 });
    act(() => host.querySelector(".tq-size-grid")!.dispatchEvent(new MouseEvent("mouseout", { bubbles: true })));
    expect(outputs()).toEqual(["2", "2"]);
  });

  it("clicking a cell answers its size; Tab and the labels switch the active field", () => {
    const onDone = mount();
    const active = () => host.querySelector("label[data-active] span")!.textContent;
    expect(active()).toBe("Columns");
    key("Tab");
    expect(active()).toBe("Rows");
    act(() => host.querySelectorAll("label")[0].click());
    expect(active()).toBe("Columns");
    key("ArrowDown");
    expect(active()).toBe("Rows");
    expect(outputs()).toEqual(["3", "4"]);
    act(() => cell(5, 2).click());
    expect(onDone).toHaveBeenLastCalledWith({ rows: 2, columns: 5 });
  });

  it("swallows keys but leaves Command and Control shortcuts alone", () => {
    mount();
    const below = vi.fn();
    document.body.addEventListener("keydown", below);
    expect(key("x").defaultPrevented).toBe(true);
    expect(key("c", { ctrlKey: true }).defaultPrevented).toBe(false);
    document.body.removeEventListener("keydown", below);
    expect(below).toHaveBeenCalledTimes(1);
  });

  it("warns about filled cells a resize removes", () => {
    const lost = (s: TableSize) => (s.rows < 3 ? 2 : s.rows < 4 ? 1 : 0);
    mount({ current: { rows: 4, columns: 2 }, lost });
    expect(host.querySelector(".tq-size-warn")).toBeNull();
    key("ArrowUp");
    expect(host.querySelector(".tq-size-warn")!.textContent).toBe("1 filled cell will be removed");
    key("ArrowUp");
    expect(host.querySelector(".tq-size-warn")!.textContent).toBe("2 filled cells will be removed");
  });

  it.each([
    ["Escape", () => key("Escape")],
    ["a press outside", () => act(() => document.body.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })))],
    ["a window resize", () => act(() => window.dispatchEvent(new Event("resize")))],
    ["the window losing focus", () => act(() => window.dispatchEvent(new Event("blur")))],
  ])("%s answers null", (_n, fire) => {
    const onDone = mount();
    fire();
    expect(onDone).toHaveBeenLastCalledWith(null);
  });

  it("a press inside neither closes it nor takes the focus", () => {
    const onDone = mount();
    const ev = new MouseEvent("mousedown", { bubbles: true, cancelable: true });
    act(() => cell(2, 2).dispatchEvent(ev));
    expect(ev.defaultPrevented).toBe(true);
    expect(onDone).not.toHaveBeenCalled();
  });
});

describe("pickTableSize", () => {
  it("opening a second picker answers the first with null and removes it", async () => {
    let first!: Promise<TableSize | null>;
    act(() => {
      first = pickTableSize({ x: 0, y: 0 }, { rows: 4, columns: 4 });
    });
    expect(document.querySelector('[aria-label="Resize table"]')).not.toBeNull();
    let second!: Promise<TableSize | null>;
    act(() => {
      second = pickTableSize({ x: 0, y: 0 });
    });
    await expect(first).resolves.toBeNull();
    await act(() => new Promise((r) => setTimeout(r, 5)));
    expect(document.querySelector('[aria-label="Resize table"]')).toBeNull();
    expect(document.querySelectorAll(".tq-size")).toHaveLength(1);
    act(() => {
      document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
    });
    await expect(second).resolves.toEqual({ rows: 3, columns: 3 });
    await act(() => new Promise((r) => setTimeout(r, 5)));
    expect(document.querySelectorAll(".tq-size")).toHaveLength(0);
    expect(document.body.children).toHaveLength(0);
  });
});
