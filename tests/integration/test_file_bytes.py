"""Files that are not plain UTF-8 keep their bytes through an edit and a save:
one file with a UTF-8 byte-order mark, Latin-1 bytes, FF FE bytes, a broken
surrogate and equal lines ending in CR, LF and CRLF, and one UTF-16LE file
with its mark (the browser test sees the notice a file that is not UTF-8
opens with; two windows opening at once may outlast it here). One key typed on
one line at the default speed, Ctrl+S: each file equals its old bytes but for
that line."""
import os
import sys

from desktop import bring_forward, click_end_of_text
from harness import check, private_env, visible_windows, wait_for, xdotool
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()

MIXED = (b"\xef\xbb\xbf# Bytes kept\r\n\r\ncaf\xe9 au lait\n\n\xff\xfe marks here\r\n\r\nlone \xed\xa0\x80 half\n\n"
         b"same\rsame\nsame\r\n\nEdit me.\n\nsame\nsame\r\nsame\r")
UTF16 = b"\xff\xfe" + "# Wide file\r\n\r\nCaf\u00e9 \u20ac \U0001f600\r\n\r\nEdit me.\r\n\r\nsame\nsame\r".encode("utf-16-le")
FILES = {
    "mixed.md": (MIXED, "Bytes kept"),
    "wide.md": (UTF16, "Wide file"),
}

BLOCK_BY_TEXT = """
  const [text] = arguments;
  const blocks = [...document.querySelectorAll('.tq-canvas article .tq-block:not(.tq-edit)')];
  const hit = blocks.find((b) => b.textContent.trim() === text);
  document.querySelectorAll('[data-test-target]').forEach((b) => b.removeAttribute('data-test-target'));
  if (!hit) return null;
  hit.setAttribute('data-test-target', '1');
  return true;
"""

paths = {}
for name, (data, _) in FILES.items():
    paths[name] = os.path.join(home, name)
    with open(paths[name], "wb") as f:
        f.write(data)

# Each file opens in a window of its own.
d = Driver(binary, args=[paths[name] for name in FILES], env=env)
try:
    for name, (data, heading) in FILES.items():
        heading_shown = f"return document.querySelector('.tq-canvas h1')?.textContent === {heading!r}"
        wait_for(lambda: d.show_window_where(heading_shown), timeout=120, what=f"{name} shown")
        win = wait_for(lambda: visible_windows(f"^{name.replace('.', '[.]')}$"), timeout=30, what=f"the window of {name}")[0]
        bring_forward(env, win)
        wait_for(lambda: d.script("return document.hasFocus()"), timeout=20, what="the page to have the keyboard")
        wait_for(lambda: d.script(BLOCK_BY_TEXT, "Edit me."), timeout=30, what="the line to edit")
        click_end_of_text(d, env, win, ".tq-canvas [data-test-target]")
        xdotool(env, "type", "!")
        wait_for(lambda: "Edit me.!" in d.script("return document.querySelector('.tq-canvas .tq-edit')?.textContent || ''"),
                 timeout=30, what="the key in the line")
        xdotool(env, "key", "ctrl+s")
        expected = data.replace(b"Edit me.", b"Edit me.!") if name == "mixed.md" else \
            data.replace("Edit me.".encode("utf-16-le"), "Edit me.!".encode("utf-16-le"))
        try:
            wait_for(lambda: open(paths[name], "rb").read() != data, timeout=30, what=f"{name} saved")
            check(open(paths[name], "rb").read() == expected, f"{name}: every byte kept but the edited line's")
        except AssertionError:
            print("expected:", expected, "\nwritten: ", open(paths[name], "rb").read())
            raise
    print("file bytes: ok")
finally:
    d.close()
