"""Typing as a person does, at xdotool's default speed (no waiting between a
click or a key and the typing after it), in the real program on a CRLF file:
right after clicks, right after Ctrl+F, right after switching to the source
view and after a visit to the table grid, on a short document and on a ~1 MB
one. After each step the saved file equals
the original plus exactly the typed edits, byte for byte, line endings
included."""
import os
import sys

from desktop import bring_forward, click_element, click_end_of_text
from harness import check, private_env, visible_windows, wait_for, xdotool
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()

SHORT = ("# Trust\r\n\r\nAlpha paragraph.\r\n\r\n- one item\r\n- two item\r\n\r\n"
         "| A | B |\r\n| --- | --- |\r\n| 1 | 2 |\r\n\r\nOmega paragraph.\r\n")


def long_text():
    parts = []
    i = 0
    while sum(len(p) for p in parts) < 1_000_000:
        parts.append(f"## Part {i}\r\n\r\nParagraph {i} of the long file, with *some* words to wrap and more words after them.\r\n\r\n"
                     f"- item {i}\r\n- next {i}\r\n\r\n")
        i += 1
    return "# Long\r\n\r\nAlpha paragraph.\r\n\r\n" + "".join(parts) + "Omega paragraph.\r\n"


BLOCK_BY_TEXT = """
  const [text] = arguments;
  const blocks = [...document.querySelectorAll('.tq-canvas article .tq-block:not(.tq-edit)')];
  const hit = blocks.reverse().find((b) => b.textContent.includes(text));
  if (!hit) return null;
  hit.setAttribute('data-test-target', '1');
  document.querySelectorAll('[data-test-target]').forEach((b) => b !== hit && b.removeAttribute('data-test-target'));
  return true;
"""


class Session:
    def __init__(self, name, text):
        self.path = os.path.join(home, name)
        self.expected = text
        with open(self.path, "wb") as f:
            f.write(text.encode())
        self.d = Driver(binary, args=[self.path], env=env)
        wait_for(lambda: self.d.show_window_where("return !!document.querySelector('.tq-canvas .tq-block')"),
                 timeout=120, what=f"{name} to open")
        self.win = wait_for(lambda: visible_windows("^" + name.replace(".", "[.]") + "$"), timeout=30,
                            what="its window")[0]
        bring_forward(env, self.win)
        wait_for(lambda: self.d.script("return document.hasFocus()"), timeout=20, what="the page to have the keyboard")

    def target(self, text):
        wait_for(lambda: self.d.script(BLOCK_BY_TEXT, text), timeout=30, what=f"the block holding {text!r}")
        return ".tq-canvas [data-test-target]"

    def editing(self):
        return self.d.script("return !!document.querySelector('.tq-canvas .tq-edit')")

    def edit(self, old, new):
        check(self.expected.count(old) == 1, f"{old!r} is unique in the fixture")
        self.expected = self.expected.replace(old, new)

    def save_and_compare(self, step):
        xdotool(env, "key", "Escape")
        wait_for(lambda: not self.editing(), timeout=20, what=f"the editor to close ({step})")
        xdotool(env, "key", "ctrl+s")
        try:
            wait_for(lambda: open(self.path, "rb").read() == self.expected.encode(), timeout=30,
                     what=f"the saved file after {step}")
        except AssertionError:
            got = open(self.path, "rb").read()
            at = next((i for i, (a, b) in enumerate(zip(got, self.expected.encode())) if a != b), min(len(got), len(self.expected)))
            print(f"{step}: differs at byte {at}: saved {got[max(0, at - 40):at + 40]!r}, "
                  f"expected {self.expected.encode()[max(0, at - 40):at + 40]!r}")
            raise

    def close(self):
        self.d.close()


def type_after_click(s, text, typed, source=None):
    """Clicks at the end of the block showing `text` and types at once; the
    block's source (`source`, else the text itself) gains the typing."""
    click_end_of_text(s.d, env, s.win, s.target(text))
    xdotool(env, "type", typed)
    source = source or text
    s.edit(source, source + typed)


s = Session("short.md", SHORT)
try:
    # Right after a click.
    type_after_click(s, "Alpha paragraph.", " Clicked")
    s.save_and_compare("typing right after a click")

    # Right after Ctrl+F: the search field takes the typing; the file is untouched.
    xdotool(env, "key", "ctrl+f")
    xdotool(env, "type", "Omega")
    wait_for(lambda: s.d.script("return document.querySelector('.tq-find input')?.value") == "Omega", timeout=20,
             what="the search field to hold the typing")
    xdotool(env, "key", "Escape")
    wait_for(lambda: not s.d.script("return !!document.querySelector('.tq-find')"), timeout=20, what="find to close")
    s.save_and_compare("typing right after Ctrl+F")

    # Right after switching to the source view: the caret starts at the top.
    xdotool(env, "key", "ctrl+slash")
    xdotool(env, "type", "Top ")
    s.expected = "Top " + s.expected
    xdotool(env, "key", "ctrl+slash")
    wait_for(lambda: s.d.script("return !!document.querySelector('.tq-canvas .tq-block')"), timeout=20,
             what="the canvas again")
    s.save_and_compare("typing right after switching to the source view")

    # After a visit to the table grid.
    click_element(s.d, env, s.win, '.tq-canvas article > .tq-block[data-kind="table"] td', where="middle")
    wait_for(lambda: s.d.script("return !!document.querySelector('.tq-canvas .tq-edit[data-kind=\"table\"]')"),
             timeout=20, what="the table grid")
    xdotool(env, "key", "Escape", "Escape")
    wait_for(lambda: not s.editing(), timeout=20, what="the grid to close")
    type_after_click(s, "two item", " Listed")
    s.save_and_compare("typing after a table visit")

finally:
    s.close()

big = Session("long.md", long_text())
try:
    type_after_click(big, "Alpha paragraph.", " Clicked")
    big.save_and_compare("typing right after a click in a 1 MB file")
    xdotool(env, "key", "ctrl+f")
    xdotool(env, "type", "Omega")
    wait_for(lambda: big.d.script("return document.querySelector('.tq-find input')?.value") == "Omega", timeout=30,
             what="the search field to hold the typing")
    xdotool(env, "key", "Escape")
    wait_for(lambda: not big.d.script("return !!document.querySelector('.tq-find')"), timeout=20, what="find to close")
    big.save_and_compare("typing into find in a 1 MB file")
    print("ok")
finally:
    big.close()
