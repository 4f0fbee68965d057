"""Keys that nothing on the page takes end there: Escape, a letter and Pause
pressed with no block open reach the page once each, leave both processes
idle, and never turn up later in a paragraph that is then edited. The saved
file holds exactly the typed edit."""
import os
import sys
import time

from desktop import (assert_idle, bring_forward, click_element, count_keys, keys_seen, wait_keys_seen,
                     wait_settled)
from harness import check, private_env, visible_windows, wait_for, xdotool
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
doc = os.path.join(home, "stray.md")
text = "# Stray keys\n\nFirst paragraph.\n\nSecond paragraph.\n"
with open(doc, "w") as f:
    f.write(text)

d = Driver(binary, args=[doc], env=env)
try:
    wait_for(lambda: d.show_window_where("return !!document.querySelector('.tq-canvas .tq-block')"), timeout=90,
             what="the document")
    win = wait_for(lambda: visible_windows("^stray[.]md$"), timeout=30, what="the window")[0]
    d.close_other_windows()
    bring_forward(env, win)
    wait_for(lambda: d.script("return document.hasFocus()"), timeout=20, what="the page to have the keyboard")
    wait_settled(binary, home, "after opening the document")
    count_keys(d)
    check(not d.script("return !!document.querySelector('.tq-canvas .tq-edit')"), "no block is open")

    xdotool(env, "key", "Escape", "x", "Pause")
    wait_keys_seen(d, ["Escape", "x", "Pause"])
    assert_idle(binary, home, "after keys nothing took")
    seen = keys_seen(d)
    check(seen == ["Escape", "x", "Pause"], f"each key reaches the page once: {seen}")

    # Real clicks and keys: the paragraph opens and takes only what is typed now.
    click_element(d, env, win, '.tq-canvas .tq-block[data-line="2"]')
    wait_for(lambda: d.script("return document.querySelector('.tq-canvas .tq-edit')?.dataset.line") == "2",
             timeout=20, what="the paragraph's editor")
    xdotool(env, "key", "End")
    xdotool(env, "type", " Typed")
    xdotool(env, "key", "Escape")
    wait_for(lambda: not d.script("return !!document.querySelector('.tq-canvas .tq-edit')"), timeout=20,
             what="the editor to close")
    xdotool(env, "key", "ctrl+s")
    expected = text.replace("First paragraph.", "First paragraph. Typed")
    try:
        wait_for(lambda: open(doc, "rb").read() == expected.encode(), timeout=20, what="the saved edit")
    except AssertionError:
        print("saved file:", repr(open(doc, "rb").read()))
        raise
    time.sleep(0.5)
    check(open(doc, "rb").read() == expected.encode(), "nothing turns up after the save")
    assert_idle(binary, home, "after the edit and save")
    print("ok")
finally:
    d.close()
