// The task-list plug-in's core rule with enabled checkboxes, rebuilt to run in
// linear time. The published rule looks for each task item's list by walking
// back over every token before it, so a long task list costs the square of
// its length. Here the last token seen at each nesting level is remembered.
// Output is token for token the same.
import type MarkdownIt from "markdown-it";
import type { StateCore, Token } from "markdown-it";

const UNCHECKED = '<input class="task-list-item-checkbox"type="checkbox">';
const CHECKED = '<input class="task-list-item-checkbox" checked=""type="checkbox">';

function todoMarker(content: string): string | null {
  if (content.startsWith("[ ] ")) return UNCHECKED;
  if (content.startsWith("[x] ") || content.startsWith("[X] ")) return CHECKED;
  return null;
}

function setAttr(token: Token, name: string, value: string): void {
  const index = token.attrIndex(name);
  if (index < 0) token.attrPush([name, value]);
  else (token.attrs as Array<[string, string]>)[index] = [name, value];
}

function taskListRule(state: StateCore): void {
  const tokens = state.tokens;
  const lastAtLevel: number[] = [];
  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i];
    if (
      i >= 2 &&
      token.type === "inline" &&
      tokens[i - 1].type === "paragraph_open" &&
      tokens[i - 2].type === "list_item_open"
    ) {
      const checkbox = todoMarker(token.content);
      if (checkbox !== null) {
        const box = new state.Token("html_inline", "", 0);
        box.content = checkbox;
        // The engine's own markup, not the document's raw HTML.
        box.meta = { taskBox: true };
        const children = token.children ?? [];
        children.unshift(box);
        children[1].content = children[1].content.slice(3);
        token.content = token.content.slice(3);
        setAttr(tokens[i - 2], "class", "task-list-item enabled");
        // The list is the nearest earlier token one level up (the item is at
        // i - 2; i - 1 and i sit deeper, so they are not in the way).
        const parent = lastAtLevel[tokens[i - 2].level - 1];
        if (parent !== undefined) setAttr(tokens[parent], "class", "contains-task-list");
      }
    }
    lastAtLevel[token.level] = i;
  }
}

/** Task lists with enabled checkboxes, under the plug-in's rule name. */
export function useTaskLists(md: MarkdownIt): void {
  md.core.ruler.after("inline", "github-task-lists", taskListRule);
}
