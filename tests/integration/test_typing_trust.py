"""Typing as a person does, at xdotool's default speed (no waiting between a
click or a key and the typing after it), in the real program on a CRLF file:
right after clicks, right after Ctrl+F, right after Edit > Find > Find...
chosen with the pointer, right after switching to the source view and after a
visit to the table grid, and with the machine kept busy by CPU-bound
processes, on a short document and on a ~1 MB one. The sessions that use the
menu run with the accessibility bus on, and those that click and type on a
busy machine also with an assistive client listening to events, as on a
desktop with a screen reader. After each step the saved file equals the
original plus exactly the typed edits, byte for byte, line endings included."""
import os
import subprocess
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


# The menu bar's items are found on the screen through the accessibility bus,
# so the sessions that use the menu keep the accessibility bridge on (as on a
# desktop); the sessions that click and type on a busy machine also have a
# client listening to events. The system's Python holds the bindings.
accessible_env = {k: v for k, v in env.items() if k not in ("GTK_A11Y", "NO_AT_BRIDGE")}
SYSTEM_PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
MENU_POINT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_menu.py")
LISTENER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_listen.py")


class Session:
    def __init__(self, name, text, accessible=False, listened=False):
        self.path = os.path.join(home, name)
        self.expected = text
        self.env = accessible_env if accessible or listened else env
        self.listener = None
        with open(self.path, "wb") as f:
            f.write(text.encode())
        self.d = Driver(binary, args=[self.path], env=self.env)
        wait_for(lambda: self.d.show_window_where("return !!document.querySelector('.tq-canvas .tq-block')"),
                 timeout=120, what=f"{name} to open")
        self.win = wait_for(lambda: visible_windows("^" + name.replace(".", "[.]") + "$"), timeout=30,
                            what="its window")[0]
        if listened:
            self.listener = subprocess.Popen([SYSTEM_PYTHON, LISTENER, "900"], env=self.env, stdout=subprocess.PIPE,
                                             text=True)
            ready = self.listener.stdout.readline()
            check(ready.startswith("ready"), f"the accessibility client started: {ready!r}")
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
        if self.listener:
            self.listener.kill()
            self.listener.wait()
        self.d.close()


def choose_from_menu(s, *labels):
    """Clicks the menu bar item and then each submenu item with the real
    pointer, as a person does (each item is looked up once it shows)."""
    for depth in range(1, len(labels) + 1):
        r = subprocess.run([SYSTEM_PYTHON, MENU_POINT, *labels[:depth]], env=s.env, capture_output=True, text=True,
                           timeout=90)
        check(r.returncode == 0, f"the menu item {labels[:depth]} shows: {r.stderr}")
        x, y = r.stdout.split()
        xdotool(env, "mousemove", x, y)
        xdotool(env, "click", "1")


def find_typed(s, how, typed, press):
    """Opens find by `press` (a key, or the menu with the pointer) and types at
    once: the search field takes every key, in order; the file is untouched."""
    press()
    xdotool(env, "type", typed)
    wait_for(lambda: s.d.script("return document.querySelector('.tq-find input')?.value") == typed, timeout=30,
             what=f"the search field to hold the typing {how}")
    xdotool(env, "key", "Escape")
    wait_for(lambda: not s.d.script("return !!document.querySelector('.tq-find')"), timeout=20, what="find to close")
    s.save_and_compare(f"typing into find {how}")


def from_menu(s):
    return lambda: choose_from_menu(s, "Edit", "Find", "Find")


def busy_machine(count=4):
    """CPU-bound processes that keep every core of a small machine busy."""
    return [subprocess.Popen([sys.executable, "-c", "while 1: pass"]) for _ in range(count)]


def stop_all(procs):
    for p in procs:
        p.kill()
    for p in procs:
        p.wait()


def clicks_while_open(s, first, second, where, sources=(None, None)):
    """Types into one block, then clicks another while the first is still
    open and types at once: each typing lands in the block clicked."""
    type_after_click(s, first, " One", sources[0])
    # Aimed at where the second block shows once the typing shows (it may
    # move the blocks below), as a person aims.
    wait_for(lambda: s.d.script("return document.querySelector('.tq-canvas .tq-edit')?.textContent.includes(' One')"),
             timeout=30, what="the typing to show")
    type_after_click(s, second, " Two", sources[1])
    s.save_and_compare(f"typing after clicks from block to block {where}")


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

menu = Session("menu.md", SHORT, accessible=True)
busy = []
try:
    find_typed(menu, "right after Edit > Find chosen with the pointer", "Omega", from_menu(menu))
    busy = busy_machine()
    find_typed(menu, "after Edit > Find with the pointer on a busy machine", "Trust", from_menu(menu))
finally:
    stop_all(busy)
    menu.close()

loaded = Session("loaded.md", SHORT, listened=True)
busy = busy_machine()
try:
    type_after_click(loaded, "Alpha paragraph.", " Loaded")
    loaded.save_and_compare("typing right after a click on a busy machine")
    clicks_while_open(loaded, "two item", "Omega paragraph.", "on a busy machine")
    find_typed(loaded, "right after Ctrl+F on a busy machine", "Alpha", lambda: xdotool(env, "key", "ctrl+f"))
finally:
    stop_all(busy)
    loaded.close()

big = Session("long.md", long_text(), accessible=True)
busy = []
try:
    type_after_click(big, "Alpha paragraph.", " Clicked")
    big.save_and_compare("typing right after a click in a 1 MB file")
    find_typed(big, "right after Ctrl+F in a 1 MB file", "Omega", lambda: xdotool(env, "key", "ctrl+f"))
    find_typed(big, "after Edit > Find with the pointer in a 1 MB file", "Alpha", from_menu(big))
    busy = busy_machine()
    find_typed(big, "after Edit > Find with the pointer in a 1 MB file on a busy machine", "Long", from_menu(big))
finally:
    stop_all(busy)
    big.close()

big = Session("long-loaded.md", long_text(), listened=True)
busy = busy_machine()
try:
    clicks_while_open(big, "Paragraph 3 of", "Paragraph 5 of", "in a 1 MB file on a busy machine",
                      tuple(f"Paragraph {i} of the long file, with *some* words to wrap and more words after them."
                            for i in (3, 5)))
    find_typed(big, "right after Ctrl+F in a 1 MB file on a busy machine", "Omega", lambda: xdotool(env, "key", "ctrl+f"))
    print("ok")
finally:
    stop_all(busy)
    big.close()
