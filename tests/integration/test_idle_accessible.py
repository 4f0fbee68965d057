"""Idle when nothing changes, on a desktop with the accessibility bus running
and an assistive client listening to events: after the table grid closes and
after the PDF inspector closes, the host and its page process each use under
5 % of a core over 4 seconds."""
import os
import sys

from desktop import assert_idle, bring_forward, click_element, start_listener, stop_listener, wait_settled
from harness import check, private_env, visible_windows, wait_for, xdotool
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
# As on a desktop: the accessibility bridge stays on.
env.pop("GTK_A11Y", None)
env.pop("NO_AT_BRIDGE", None)
doc = os.path.join(home, "tables.md")
with open(doc, "w") as f:
    f.write("# Tables\n\nIntro.\n\n| Name | Qty |\n| --- | --: |\n| Apple | 3 |\n| Pear | 10 |\n\nAfter.\n")

d = Driver(binary, args=[doc], env=env)
listener = None
try:
    wait_for(lambda: d.show_window_where("return !!document.querySelector('.tq-canvas .tq-block[data-kind=\"table\"]')"),
             timeout=90, what="the document")
    win = wait_for(lambda: visible_windows("^tables[.]md$"), timeout=30, what="the window")[0]
    d.close_other_windows()
    listener, ready = start_listener(env)
    print("accessibility client:", ready)
    bring_forward(env, win)
    wait_for(lambda: d.script("return document.hasFocus()"), timeout=20, what="the page to have the keyboard")
    wait_settled(binary, home, "after opening the document")

    # The table grid: opened by a real click, closed with Escape (and a second Escape with nothing open).
    grid = ".tq-canvas .tq-edit[data-kind=\"table\"]"
    click_element(d, env, win, '.tq-canvas article > .tq-block[data-kind="table"] td', where="middle")
    wait_for(lambda: d.script("return !!document.querySelector(arguments[0])", grid), timeout=20, what="the table grid")
    xdotool(env, "key", "Escape")
    xdotool(env, "key", "Escape")
    wait_for(lambda: not d.script("return !!document.querySelector(arguments[0])", grid), timeout=20,
             what="the grid to close")
    xdotool(env, "key", "Escape")
    assert_idle(binary, home, "after the table grid closed (accessibility on)")

    # The PDF inspector, opened with its menu key (which the page leaves to the menu) and closed with Escape.
    xdotool(env, "key", "ctrl+shift+e")
    wait_for(lambda: d.script("const s = document.querySelector('.pdf-status'); return !!s && /page/.test(s.textContent)"
                              " && !/Laying out/.test(s.textContent)"), timeout=90, what="the inspector's pages")
    xdotool(env, "key", "Escape")
    wait_for(lambda: not d.script("return !!document.querySelector('.pdf-status')"), timeout=20,
             what="the inspector to close")
    assert_idle(binary, home, "after the PDF inspector closed (accessibility on)")
    print("ok")
finally:
    stop_listener(listener)
    d.close()
