// The paginator's content filters, made to let the page answer. Its own
// filters walk the whole content in one task once it has read it, calling
// back into script for every text node; a long document's content holds
// tens of thousands (typeset equations most of all). Here the white-space
// filter's walk runs before the read, a slice at a time, deciding each node
// with the library's own rule, and the undisplayed filter indexes its
// matches instead of searching the list of them for every element.
import { pageTurn } from "@/render/run-in-slices";

/** Time one slice of filtering may take before the page gets its turn. */
const FILTER_SLICE_MS = 30;

type HandlerClass = new (...args: never[]) => object;

interface WhiteSpaceFilter {
  filterEmpty(node: Node): number;
}

interface DisplayRule {
  value: string;
  selector: string;
  specificity: number;
  important: boolean;
}

interface UndisplayedFilter {
  displayRules: Record<string, DisplayRule>;
  sorter(a: DisplayRule, b: DisplayRule): number;
}

/** Walks the content's text nodes a slice at a time, removing those the filter accepts, as the library's walk does. */
export async function filterTextInSlices(
  content: Node,
  decide: (node: Node) => number,
  turn: () => Promise<void> = pageTurn,
  sliceMs = FILTER_SLICE_MS,
): Promise<void> {
  const doc = content.ownerDocument ?? (content as Document);
  const walker = doc.createTreeWalker(content, NodeFilter.SHOW_TEXT);
  let sliceStart = performance.now();
  let node = walker.nextNode();
  while (node) {
    if (performance.now() - sliceStart >= sliceMs) {
      await turn();
      sliceStart = performance.now();
    }
    const current = node;
    const accepted = decide(current) === NodeFilter.FILTER_ACCEPT;
    node = walker.nextNode();
    if (accepted) current.parentNode?.removeChild(current);
  }
}

/**
 * The library's matching of display rules: every element matched by a rule
 * that sets `display`, with the rules that matched it sorted by precedence.
 * Kept in first-match order, as the library's list is.
 */
export function matchDisplayRules(
  content: ParentNode,
  rules: Record<string, DisplayRule>,
  sorter: (a: DisplayRule, b: DisplayRule) => number,
  query: (content: ParentNode, selector: string) => ArrayLike<Element>,
): { matches: Element[]; selectors: DisplayRule[][] } {
  const matches: Element[] = [];
  const selectors: DisplayRule[][] = [];
  const index = new Map<Element, number>();
  for (const key in rules) {
    const rule = rules[key];
    for (const element of Array.from(query(content, rule.selector))) {
      const at = index.get(element);
      if (at === undefined) {
        index.set(element, matches.length);
        matches.push(element);
        selectors.push([rule]);
      } else {
        selectors[at].push(rule);
        selectors[at] = selectors[at].sort(sorter);
      }
    }
  }
  return { matches, selectors };
}

/** Whether the library's handler list holds `cls` as one of its filters. */
function hasMethod(cls: HandlerClass, name: string): boolean {
  return typeof (cls.prototype as Record<string, unknown>)[name] === "function";
}

/**
 * Replaces the library's white-space and undisplayed filters, in place in
 * its list of handler classes, by versions that do the same work without
 * holding the page. `stopped` throws when the layout was cancelled.
 */
export function replaceSlowFilters(handlers: HandlerClass[], stopped: () => void): void {
  for (let i = 0; i < handlers.length; i++) {
    const Base = handlers[i];
    if (hasMethod(Base, "filterEmpty")) {
      const WhiteSpace = Base as unknown as new (...args: unknown[]) => WhiteSpaceFilter;
      class SlicedWhiteSpace extends WhiteSpace {
        // The walk has run before the read (below); nothing is left to filter.
        filter(): void {}
        async beforeParsed(content: Node): Promise<void> {
          await filterTextInSlices(content, (node) => this.filterEmpty(node), async () => {
            await pageTurn();
            stopped();
          });
        }
      }
      handlers[i] = SlicedWhiteSpace as unknown as HandlerClass;
    } else if (hasMethod(Base, "sortDisplayedSelectors")) {
      const Undisplayed = Base as unknown as new (...args: unknown[]) => UndisplayedFilter;
      class IndexedUndisplayed extends Undisplayed {
        sortDisplayedSelectors(content: ParentNode, rules: Record<string, DisplayRule> = {}) {
          return matchDisplayRules(content, rules, (a, b) => this.sorter(a, b), queryLeniently);
        }
      }
      handlers[i] = IndexedUndisplayed as unknown as HandlerClass;
    }
  }
}

// As the library queries a rule's selector: as written, else with what the
// page's selector engine cannot parse cleaned away, else nothing.
function queryLeniently(content: ParentNode, selector: string): ArrayLike<Element> {
  try {
    try {
      return content.querySelectorAll(selector);
    } catch {
      return content.querySelectorAll(cleanSelector(selector));
    }
  } catch {
    return [];
  }
}

function cleanSelector(selector: string): string {
  return selector.replace(/::footnote-call/g, "").replace(/::footnote-marker/g, "");
}
