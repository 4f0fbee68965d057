"""Shared steps of the PDF tests in the real program: open the inspector
with its key and wait for the laid-out pages, and export through the save
dialog as a person does."""
import os
import time

from harness import visible_windows, wait_for, xdotool

# The export button is enabled and the pages are drawn at their zoom.
INSPECTOR_READY = """const root = document.getElementById('pdf-root'); const b = root && root.querySelector('.pdf-export');
               return !!b && !b.disabled && root.querySelector('.pdf-pages').hasAttribute('data-zoomed')"""


def open_inspector(driver, env, win, timeout=120):
    xdotool(env, "windowraise", win)
    xdotool(env, "windowfocus", "--sync", win)
    time.sleep(0.3)
    xdotool(env, "key", "ctrl+shift+e")
    wait_for(lambda: driver.script(INSPECTOR_READY), timeout=timeout, what="the laid-out pages")


def export_through_dialog(driver, env, target, timeout=120):
    """Clicks the inspector's export button and saves to `target` in the dialog; waits for a non-empty file."""
    before = set(visible_windows("."))
    driver.script("document.querySelector('#pdf-root .pdf-export').click()")
    dialog = wait_for(lambda: [w for w in visible_windows(".") if w not in before], what="the save dialog")[-1]
    time.sleep(1.0)
    xdotool(env, "windowfocus", "--sync", dialog)
    xdotool(env, "key", "ctrl+a")
    xdotool(env, "type", target)
    xdotool(env, "key", "Return")
    wait_for(lambda: os.path.exists(target) and os.path.getsize(target) > 0, timeout=timeout, what="the exported file")
