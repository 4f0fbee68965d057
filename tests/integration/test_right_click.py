"""The right-click document menu in the real program: real X right-clicks on
the page open it every time, with nothing open, with text selected elsewhere
on the page, with a block editor open (with a caret or a word selected in
it) and after the menu was used; a right-click on the selected text itself
leaves the platform's own menu. Closing the menu gives the open editor its
keys back (Escape then closes the editor)."""
import os
import sys

from desktop import bring_forward, click_at, click_element, page_offset, wait_settled
from harness import check, private_env, visible_windows, wait_for, xdotool
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
doc = os.path.join(home, "menu.md")
with open(doc, "w") as f:
    f.write("# Right-click\n\nFirst paragraph with some words.\n\n## Second part\n\n"
            "Second paragraph with more words.\n\nThird paragraph to select.\n")

MENU = "return !!document.querySelector('[role=menu][aria-label=Document]')"

# The middle of a block's first line of text, in window coordinates of the page.
TEXT_POINT = """
  const block = Array.from(document.querySelectorAll('.tq-canvas article > .tq-block:not(.tq-edit)'))
    .find((b) => b.textContent.includes(arguments[0]));
  if (!block) return null;
  const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
  const node = walker.nextNode();
  const range = document.createRange();
  range.selectNodeContents(node);
  const r = range.getClientRects()[0];
  return [r.left + Math.min(r.width / 2, 60), r.top + r.height / 2];
"""

SELECT = """
  const block = Array.from(document.querySelectorAll('.tq-canvas article > .tq-block'))
    .find((b) => b.textContent.includes(arguments[0]));
  const range = document.createRange();
  range.selectNodeContents(block);
  getSelection().removeAllRanges();
  getSelection().addRange(range);
  return getSelection().toString();
"""

d = Driver(binary, args=[doc], env=env)
try:
    wait_for(lambda: d.show_window_where("return !!document.querySelector('.tq-canvas .tq-block')"), timeout=90,
             what="the document")
    win = wait_for(lambda: visible_windows("^menu[.]md$"), timeout=30, what="the window")[0]
    d.close_other_windows()
    bring_forward(env, win)
    wait_for(lambda: d.script("return document.hasFocus()"), timeout=20, what="the page to have the keyboard")
    wait_settled(binary, home, "after opening the document")
    dx, dy = page_offset(d, win, env)

    def point(text):
        p = wait_for(lambda: d.script(TEXT_POINT, text), timeout=20, what=f"the text {text!r}")
        return dx + p[0], dy + p[1]

    def margin(text):
        """Beside the text, in the page's empty margin."""
        x, y = point(text)
        right = d.script("return document.querySelector('.tq-canvas article').getBoundingClientRect().right")
        return dx + right + 60, y

    def right_click(x, y):
        xdotool(env, "mousemove", "--window", win, str(int(x)), str(int(y)))
        xdotool(env, "click", "3")

    missed = []

    def menu_opens(state, text, beside=False):
        """Right-clicks on the text (or `beside` it); the document menu must
        show. A miss leaves the platform's menu up: Escape closes it and the
        run goes on, so every state is tried."""
        at = margin(text) if beside else point(text)
        right_click(*at)
        try:
            wait_for(lambda: d.script(MENU), timeout=10, what=f"the document menu ({state})")
        except AssertionError:
            missed.append(state)
            print(f"missed ({state}, {text}): under the pointer",
                  d.script("const e = document.elementFromPoint(arguments[0], arguments[1]);"
                           "return e && e.outerHTML.slice(0, 200)", at[0] - dx, at[1] - dy),
                  "selected:", repr(d.script("return getSelection().toString()")))
            xdotool(env, "key", "Escape")
            return False
        return True

    def close_menu():
        xdotool(env, "key", "Escape")
        wait_for(lambda: not d.script(MENU), timeout=10, what="the menu to close")

    tries = 0
    # Nothing open.
    for text in ("First paragraph", "Second part", "Third paragraph"):
        tries += 1
        if menu_opens("nothing open", text):
            close_menu()

    # Text selected elsewhere; then on the selected text the page leaves the platform's menu.
    for text, beside in (("First paragraph", False), ("Second part", False), ("First paragraph", True),
                         ("Second paragraph", True)):
        check("Third paragraph" in d.script(SELECT, "Third paragraph"), "the third paragraph is selected")
        tries += 1
        if menu_opens("text selected elsewhere" + (", beside a block" if beside else ""), text, beside):
            close_menu()
    check("Third paragraph" in d.script(SELECT, "Third paragraph"), "the third paragraph is selected")
    d.script("""
      window.__menuTaken = null;
      addEventListener('contextmenu', (e) => window.__menuTaken = e.defaultPrevented, {once: true});
      return true;""")
    right_click(*point("Third paragraph"))
    wait_for(lambda: d.script("return window.__menuTaken !== null"), timeout=10, what="the right-click on the selection")
    check(d.script("return window.__menuTaken") is False and not d.script(MENU),
          "a right-click on the selected text leaves the platform's menu")
    xdotool(env, "key", "Escape")
    d.script("getSelection().removeAllRanges(); return true")

    # A block editor open, with a caret or with a word selected in it: right-clicks on other blocks.
    for text, select in (("Second paragraph", False), ("Right-click", False), ("Second part", True),
                         ("Third paragraph", True)):
        click_element(d, env, win, '.tq-canvas .tq-block[data-line="2"]')
        wait_for(lambda: d.script("return document.querySelector('.tq-canvas .tq-edit')?.dataset.line") == "2",
                 timeout=20, what="the first paragraph's editor")
        if select:
            xdotool(env, "key", "End", "ctrl+shift+Left")
            wait_for(lambda: d.script("return !getSelection().isCollapsed && !!getSelection().anchorNode"
                                      "?.parentElement?.closest('.cm-content')"), timeout=10,
                     what="a word selected in the editor")
        tries += 1
        if menu_opens("a block editor open", text):
            close_menu()
            wait_for(lambda: d.script("return !!document.activeElement?.closest('.tq-edit')"), timeout=10,
                     what="the editor to have the keys again once the menu closed")
        xdotool(env, "key", "Escape")
        wait_for(lambda: not d.script("return !!document.querySelector('.tq-canvas .tq-edit')"), timeout=20,
                 what="the editor to close")

    # After the menu was used: an item chosen with the pointer, then right-clicks again.
    # (The chapters panel it opens covers the text's left part: the right-clicks go beside the text.)
    for text, beside in (("Second paragraph", False), ("First paragraph", True), ("Third paragraph", True)):
        tries += 1
        if not menu_opens("after the menu was used", text, beside):
            continue
        item = d.script("""
          const row = Array.from(document.querySelectorAll('[role=menu][aria-label=Document] [role=menuitem]'))
            .find((b) => b.textContent.includes('Chapters'));
          const r = row.getBoundingClientRect();
          return [r.left + r.width / 2, r.top + r.height / 2];""")
        click_at(env, win, dx + item[0], dy + item[1])
        wait_for(lambda: d.script("return !!document.querySelector('.tq-edge[data-edge=left][data-open]')"),
                 timeout=20, what="the chapters panel from the menu")
        wait_for(lambda: not d.script(MENU), timeout=10, what="the menu to close after its use")

    print(f"{tries - len(missed)} of {tries} right-clicks opened the document menu; missed: {missed}")
    check(not missed, f"the document menu opens on every right-click; missed: {missed}")
    print("ok")
finally:
    d.close()
