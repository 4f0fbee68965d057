// The icon set: 24 × 24 line drawings in two layers, a faint filled "bulk"
// and a stroked "ink". The part that moves on hover sits in a `tqi-move`
// group; the stylesheet plays the motion named by `data-motion`.
import type { ComponentType, SVGProps } from "react";
import { cn } from "./cn";

export type IconMotion =
  | "draw" | "spin" | "left" | "right" | "up" | "down" | "tilt" | "pop" | "slide" | "open" | "blink" | "press";

export type MoveClass = "tqi-move" | "tqi-move-l" | "tqi-move-r" | "tqi-move-2";
/** A stroked path, or a group of paths that moves. */
export type IconPart = string | { move: MoveClass; d: readonly string[] };

export type IconProps = Omit<SVGProps<SVGSVGElement>, "children">;
export type IconComponent = ComponentType<IconProps>;

// Path helpers, so shapes read as what they are.
const circle = (cx: number, cy: number, r: number) =>
  `M${cx - r} ${cy}a${r} ${r} 0 1 0 ${2 * r} 0a${r} ${r} 0 1 0 ${-2 * r} 0`;
const rect = (x: number, y: number, w: number, h: number, rx = 0) =>
  rx
    ? `M${x + rx} ${y}h${w - 2 * rx}a${rx} ${rx} 0 0 1 ${rx} ${rx}v${h - 2 * rx}a${rx} ${rx} 0 0 1 ${-rx} ${rx}h${-(w - 2 * rx)}a${rx} ${rx} 0 0 1 ${-rx} ${-rx}v${-(h - 2 * rx)}a${rx} ${rx} 0 0 1 ${rx} ${-rx}z`
    : `M${x} ${y}h${w}v${h}h${-w}z`;
const dot = (cx: number, cy: number) => circle(cx, cy, 0.6);

export function makeIcon(
  name: string,
  motion: IconMotion | null,
  bulk: readonly string[],
  ink: readonly IconPart[],
): IconComponent {
  const draw = motion === "draw";
  function Icon({ className, ...rest }: IconProps) {
    return (
      <svg
        xmlns="http://www.w3.org/2000/svg"
        viewBox="0 0 24 24"
        fill="none"
        aria-hidden="true"
        focusable="false"
        data-icon={name}
        data-motion={motion ?? undefined}
        className={cn("tqi", className)}
        {...rest}
      >
        {bulk.length > 0 && (
          <g className="tqi-bulk" fill="currentColor" opacity={0.4}>
            {bulk.map((d, i) => (
              <path key={i} d={d} />
            ))}
          </g>
        )}
        <g className="tqi-ink" stroke="currentColor" strokeWidth={1.5} strokeLinecap="round" strokeLinejoin="round">
          {ink.map((part, i) =>
            typeof part === "string" ? (
              <path key={i} d={part} />
            ) : (
              <g key={i} className={part.move}>
                {part.d.map((d, j) => (
                  <path key={j} d={d} pathLength={draw ? 1 : undefined} />
                ))}
              </g>
            ),
          )}
        </g>
      </svg>
    );
  }
  Icon.displayName = `Icon(${name})`;
  return Icon;
}

type IconDef = readonly [motion: IconMotion | null, bulk: readonly string[], ink: readonly IconPart[]];
const mv = (...d: string[]): IconPart => ({ move: "tqi-move", d });
const mvc = (move: MoveClass, ...d: string[]): IconPart => ({ move, d });

const PAGE = "M6 3h8l5 5v12a1 1 0 0 1-1 1H6a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1z";
const PAGE_FOLD = "M14 3v5h5";
const FOLDER = "M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z";
const GRID = rect(3.5, 4.5, 17, 15, 2.5);

const defs = {
  check: ["draw", [], [mv("M5 12.5l4.5 4.5L19 7.5")]],
  workflow: ["draw", [rect(3, 3, 7, 7, 2), rect(14, 14, 7, 7, 2)], [rect(3, 3, 7, 7, 2), rect(14, 14, 7, 7, 2), mv("M6.5 10v4a3 3 0 0 0 3 3H14")]],
  "list-checks": ["draw", [], [mv("M3.5 6.5l1.5 1.5 3-3", "M3.5 15.5l1.5 1.5 3-3"), "M12 7h8.5", "M12 16h8.5"]],
  x: ["spin", [], [mv("M6 6l12 12", "M18 6L6 18")]],
  plus: ["spin", [], [mv("M12 5v14", "M5 12h14")]],
  refresh: ["spin", [], [mv("M20 11a8 8 0 0 0-14.6-4.5L4 8", "M4 4v4h4", "M4 13a8 8 0 0 0 14.6 4.5L20 16", "M20 20v-4h-4")]],
  settings: ["spin", [circle(12, 12, 7)], [mv("M12 3v2.5M12 18.5V21M3 12h2.5M18.5 12H21M5.6 5.6l1.8 1.8M16.6 16.6l1.8 1.8M5.6 18.4l1.8-1.8M16.6 7.4l1.8-1.8", circle(12, 12, 6.5)), circle(12, 12, 2.5)]],
  sun: ["spin", [circle(12, 12, 4)], [circle(12, 12, 4), mv("M12 2.5v2M12 19.5v2M2.5 12h2M19.5 12h2M5.3 5.3l1.4 1.4M17.3 17.3l1.4 1.4M5.3 18.7l1.4-1.4M17.3 6.7l1.4-1.4")]],
  "row-delete": ["spin", [rect(3.5, 4, 17, 6, 2)], [rect(3.5, 4, 17, 6, 2), mv("M9.5 14.5l5 5", "M14.5 14.5l-5 5")]],
  "column-delete": ["spin", [rect(4, 3.5, 6, 17, 2)], [rect(4, 3.5, 6, 17, 2), mv("M14.5 9.5l5 5", "M19.5 9.5l-5 5")]],
  "chevron-left": ["left", [], [mv("M15 6l-6 6 6 6")]],
  "arrow-left": ["left", [], [mv("M19 12H5", "M11 6l-6 6 6 6")]],
  "move-left": ["left", [], [mv("M15 12H3", "M7 8l-4 4 4 4"), "M20 5v14"]],
  "chevron-right": ["right", [], [mv("M9 6l6 6-6 6")]],
  "arrow-right": ["right", [], [mv("M5 12h14", "M13 6l6 6-6 6")]],
  "folder-input": ["right", [FOLDER], [FOLDER, mv("M8 13h7", "M12.5 10l3 3-3 3")]],
  "move-right": ["right", [], [mv("M9 12h12", "M17 8l4 4-4 4"), "M4 5v14"]],
  "arrow-up": ["up", [], [mv("M12 19V5", "M6 11l6-6 6 6")]],
  "move-up": ["up", [], [mv("M12 15V3", "M8 7l4-4 4 4"), "M5 20h14"]],
  "arrow-down": ["down", [], [mv("M12 5v14", "M6 13l6 6 6-6")]],
  "file-down": ["down", [PAGE], [PAGE, PAGE_FOLD, mv("M12 11v6", "M9.5 14.5l2.5 2.5 2.5-2.5")]],
  "clipboard-paste": ["down", [rect(5, 4.5, 14, 16.5, 2)], [rect(5, 4.5, 14, 16.5, 2), rect(9, 3, 6, 3, 1), mv("M12 10v6", "M9.5 13.5l2.5 2.5 2.5-2.5")]],
  "move-down": ["down", [], [mv("M12 3v12", "M8 11l4 4 4-4"), "M5 20h14"]],
  "arrow-up-right": ["tilt", [], [mv("M7 17L17 7", "M8 7h9v9")]],
  link: ["tilt", [], [mv("M10 13.5a4 4 0 0 0 5.7.3l3-3a4 4 0 0 0-5.7-5.7l-1.3 1.3", "M14 10.5a4 4 0 0 0-5.7-.3l-3 3a4 4 0 0 0 5.7 5.7l1.3-1.3")]],
  "link-off": ["tilt", [], [mv("M13.5 6.2l-.8.8M16 14l2.7-2.7a4 4 0 0 0-5.7-5.7", "M8 10l-2.7 2.7a4 4 0 0 0 5.7 5.7l.8-.8"), "M4 4l16 16"]],
  search: ["tilt", [circle(11, 11, 6.5)], [mv(circle(11, 11, 6.5), "M16 16l4.5 4.5")]],
  "external-link": ["tilt", [], [rect(4, 6, 14, 14, 2), mv("M11 13L20 4", "M14 4h6v6")]],
  pencil: ["tilt", ["M15 5l4 4L9 19H5v-4z"], [mv("M15 5l4 4L9 19H5v-4z", "M13 7l4 4")]],
  moon: ["tilt", ["M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z"], [mv("M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z")]],
  clock: ["tilt", [circle(12, 12, 8.5)], [circle(12, 12, 8.5), mv("M12 7.5V12l3 2")]],
  globe: ["tilt", [circle(12, 12, 8.5)], [mv(circle(12, 12, 8.5), "M3.5 12h17", "M12 3.5c2.5 2.5 3.5 5.3 3.5 8.5s-1 6-3.5 8.5c-2.5-2.5-3.5-5.3-3.5-8.5s1-6 3.5-8.5z")]],
  more: ["pop", [], [mv(circle(5.5, 12, 0.9), circle(12, 12, 0.9), circle(18.5, 12, 0.9))]],
  "file-add": ["pop", [PAGE], [PAGE, PAGE_FOLD, mv("M12 11v6", "M9 14h6")]],
  "file-type": ["pop", [PAGE], [PAGE, PAGE_FOLD, mv("M9 12h6", "M12 12v5")]],
  "folder-add": ["pop", [FOLDER], [FOLDER, mv("M12 10v6", "M9 13h6")]],
  picture: ["pop", [rect(3.5, 4.5, 17, 15, 2.5)], [rect(3.5, 4.5, 17, 15, 2.5), mv(circle(9, 9.5, 1.5)), "M4 17l4.5-4.5 3.5 3.5 2.5-2.5L20 19"]],
  "shield-alert": ["pop", ["M12 3l7.5 3v5.5c0 4.5-3.2 8.2-7.5 9.5-4.3-1.3-7.5-5-7.5-9.5V6z"], ["M12 3l7.5 3v5.5c0 4.5-3.2 8.2-7.5 9.5-4.3-1.3-7.5-5-7.5-9.5V6z", mv("M12 8.5v4", dot(12, 15.5))]],
  alert: ["pop", ["M10.3 4.3a2 2 0 0 1 3.4 0l7.3 12.6a2 2 0 0 1-1.7 3H4.7a2 2 0 0 1-1.7-3z"], ["M10.3 4.3a2 2 0 0 1 3.4 0l7.3 12.6a2 2 0 0 1-1.7 3H4.7a2 2 0 0 1-1.7-3z", mv("M12 9.5v4", dot(12, 16.5))]],
  "circle-alert": ["pop", [circle(12, 12, 8.5)], [circle(12, 12, 8.5), mv("M12 7.5v5", dot(12, 15.8))]],
  info: ["pop", [circle(12, 12, 8.5)], [circle(12, 12, 8.5), mv("M12 11v5", dot(12, 8.2))]],
  lightbulb: ["pop", ["M12 3a6 6 0 0 0-3.5 10.9V16h7v-2.1A6 6 0 0 0 12 3z"], [mv("M12 3a6 6 0 0 0-3.5 10.9V16h7v-2.1A6 6 0 0 0 12 3z"), "M9.5 19h5", "M10.5 21.5h3"]],
  "layout-grid": ["pop", [rect(4, 4, 7, 7, 1.5), rect(13, 13, 7, 7, 1.5)], [rect(4, 4, 7, 7, 1.5), rect(13, 4, 7, 7, 1.5), rect(4, 13, 7, 7, 1.5), mv(rect(13, 13, 7, 7, 1.5))]],
  type: ["pop", [], [mv("M5 7V5h14v2", "M12 5v14", "M9 19h6")]],
  sigma: ["pop", [], [mv("M17.5 7V4.5h-11l6 7.5-6 7.5h11V17")]],
  "row-insert-above": ["pop", [rect(3.5, 12, 17, 8, 2)], [rect(3.5, 12, 17, 8, 2), mv("M12 3v6", "M9 6h6")]],
  "row-insert-below": ["pop", [rect(3.5, 4, 17, 8, 2)], [rect(3.5, 4, 17, 8, 2), mv("M12 15v6", "M9 18h6")]],
  "column-insert-left": ["pop", [rect(12, 3.5, 8, 17, 2)], [rect(12, 3.5, 8, 17, 2), mv("M3 12h6", "M6 9v6")]],
  "column-insert-right": ["pop", [rect(4, 3.5, 8, 17, 2)], [rect(4, 3.5, 8, 17, 2), mv("M15 12h6", "M18 9v6")]],
  menu: ["slide", [], ["M4 6h16", mv("M4 12h16"), "M4 18h16"]],
  "file-text": ["slide", [PAGE], [PAGE, PAGE_FOLD, mv("M9 13h6", "M9 17h4")]],
  copy: ["slide", [rect(9, 9, 11, 11, 2)], [mv(rect(9, 9, 11, 11, 2)), "M15 5.5V5a1.5 1.5 0 0 0-1.5-1.5h-8A1.5 1.5 0 0 0 4 5v8a1.5 1.5 0 0 0 1.5 1.5H6"]],
  save: ["slide", ["M5 4h11l3.5 3.5V19a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1z"], ["M5 4h11l3.5 3.5V19a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1z", mv("M8 4v4h7V4"), "M8 20v-6h8v6"]],
  "save-all": ["slide", [rect(7, 7, 13, 13, 2)], [rect(7, 7, 13, 13, 2), mv("M10 7v3h6V7"), "M4 16V6a2 2 0 0 1 2-2h10"]],
  list: ["slide", [], [dot(4.5, 6), dot(4.5, 12), dot(4.5, 18), mv("M9 6h11", "M9 12h11", "M9 18h11")]],
  "list-ordered": ["slide", [], ["M4 4.5h1.5V9", "M4 14.5a1.5 1.5 0 0 1 3 .5L4 19h3", mv("M11 6h9", "M11 12h9", "M11 18h9")]],
  "list-tree": ["slide", [], ["M4 5h4", "M6 5v12a2 2 0 0 0 2 2h2", "M6 11a2 2 0 0 0 2 2h2", mv("M13 5h7", "M14 13h6", "M14 19h6")]],
  "table-prettify": ["slide", [GRID], [GRID, "M3.5 10h17", mvc("tqi-move-l", "M9 13.5H6.5"), mvc("tqi-move-r", "M15 16.5h2.5"), "M12 10v9.5"]],
  folder: ["open", [FOLDER], [mv(FOLDER), "M3 10h18"]],
  "folder-open": ["open", ["M3 9h18l-2 9a2 2 0 0 1-2 1.5H5A2 2 0 0 1 3 17.5z"], ["M3 17V7a2 2 0 0 1 2-2h4l2 2h6a2 2 0 0 1 2 2", mv("M3.5 10.5h17l-1.8 7.5a2 2 0 0 1-2 1.5H5.5a2 2 0 0 1-2-1.5z")]],
  trash: ["open", ["M6 7h12l-1 12.5a1.5 1.5 0 0 1-1.5 1.5h-7A1.5 1.5 0 0 1 7 19.5z"], [mv("M4 6.5h16", "M9.5 6.5V4.5h5v2"), "M6 7h12l-1 12.5a1.5 1.5 0 0 1-1.5 1.5h-7A1.5 1.5 0 0 1 7 19.5z", mvc("tqi-move-2", "M10 11v6", "M14 11v6")]],
  code: ["open", [], [mvc("tqi-move-l", "M8 7l-5 5 5 5"), mvc("tqi-move-r", "M16 7l5 5-5 5")]],
  "code-xml": ["open", [], [mvc("tqi-move-l", "M7.5 8l-4 4 4 4"), mvc("tqi-move-r", "M16.5 8l4 4-4 4"), mv("M13.5 5l-3 14")]],
  eye: ["blink", ["M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z"], ["M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z", mv(circle(12, 12, 3))]],
  keyboard: ["press", [rect(2.5, 6, 19, 12, 2.5)], [rect(2.5, 6, 19, 12, 2.5), dot(7, 10), dot(11, 10), dot(15, 10), mv("M8 14.5h8")]],
  lock: ["press", [rect(4.5, 10.5, 15, 10, 2.5)], [rect(4.5, 10.5, 15, 10, 2.5), mv("M8 10.5V7.5a4 4 0 0 1 8 0v3"), dot(12, 15.5)]],
  minus: [null, [], ["M5 12h14"]],
  table: [null, [GRID], [GRID, "M3.5 10h17", "M3.5 15h17", "M12 10v9.5"]],
  quote: [null, [], ["M6 17c2.5 0 4-1.8 4-4.5V8H5.5v4.5H9", "M15 17c2.5 0 4-1.8 4-4.5V8h-4.5v4.5H18"]],
  text: [null, [], ["M4 6h16", "M4 12h16", "M4 18h10"]],
  "text-size": [null, [], ["M3 7V5h10v2", "M8 5v14", "M6 19h4", "M14 12v-1h7v1", "M17.5 11v8", "M16 19h3"]],
  heading: [null, [], ["M6 4v16", "M18 4v16", "M6 12h12"]],
  "heading-1": [null, [], ["M4 5v14", "M12 5v14", "M4 12h8", "M16.5 10l2.5-1.5V19"]],
  "heading-2": [null, [], ["M4 5v14", "M12 5v14", "M4 12h8", "M16 11a2.5 2.5 0 0 1 5 .3c0 2.2-5 4.2-5 7.7h5"]],
  "heading-3": [null, [], ["M4 5v14", "M12 5v14", "M4 12h8", "M16 9.5h5l-3 3.5a3 3 0 1 1-2 5"]],
  bold: [null, [], ["M7 5h6a3.5 3.5 0 0 1 0 7H7z", "M7 12h7a3.5 3.5 0 0 1 0 7H7z"]],
  italic: [null, [], ["M10 5h8", "M6 19h8", "M14 5l-4 14"]],
  strikethrough: [null, [], ["M4 12h16", "M16.5 7.5C16 5.8 14.3 5 12 5 9.3 5 7.5 6.3 7.5 8.3c0 1.5.9 2.7 3 3.2", "M8 16.5c.5 1.7 2 2.5 4.3 2.5 2.9 0 4.7-1.3 4.7-3.4 0-.9-.3-1.6-.9-2.1"]],
  highlighter: [null, ["M14.5 4.5l5 5-7 7-5-5z"], ["M14.5 4.5l5 5-7 7-5-5z", "M7.5 11.5L5 14v2l-2 3h4l1.5-1.5h2L13 15"]],
  "align-left": [null, [], ["M4 6h16", "M4 12h10", "M4 18h13"]],
  "align-center": [null, [], ["M4 6h16", "M7 12h10", "M5.5 18h13"]],
  "align-right": [null, [], ["M4 6h16", "M10 12h10", "M7 18h13"]],
} as const satisfies Record<string, IconDef>;

export type IconName = keyof typeof defs;

export const iconNames = Object.keys(defs) as IconName[];

/** Every icon component by name. */
export const icons: Record<IconName, IconComponent> = Object.fromEntries(
  iconNames.map((name) => {
    const [motion, bulk, ink] = defs[name] as IconDef;
    return [name, makeIcon(name, motion, bulk, ink)];
  }),
) as Record<IconName, IconComponent>;

/** An icon by name, for callers that choose icons from data. */
export function Icon({ name, ...props }: IconProps & { name: IconName }) {
  const C = icons[name];
  return <C {...props} />;
}

// Named exports of the icons used most.
export const CheckIcon = icons.check;
export const XIcon = icons.x;
export const PlusIcon = icons.plus;
export const CircleAlertIcon = icons["circle-alert"];
export const MoreIcon = icons.more;
