"""The document screen's edge panels in the real program: the menu bar's
Outline accelerator (pressed as keys on the window, through GTK) opens the
chapters; the document menu shows the keys that act on this desktop; its
Library row leads back to the library; Preferences… shows the Settings page. Driven through WebKitWebDriver and
xdotool under Xvfb."""
import os
import subprocess
import sys

from harness import check, private_env, visible_windows, wait_for
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
doc = os.path.join(home, "plan.md")
with open(doc, "w") as f:
    f.write("# Plan\n\nIntro paragraph.\n\n## Budget\n\nNumbers.\n\n## Staffing\n\nPeople.\n")

driver = Driver(binary, env=env)
try:
    # The library shows once the page has booted and listens for paths.
    wait_for(lambda: driver.script("return !!document.querySelector('main#main')"), timeout=90, what="the library")
    driver.script("window.__tolvaneHostDeliver('open-path', JSON.stringify(arguments[0])); return 1", doc)
    wait_for(lambda: driver.script("return !!document.querySelector('.tq-canvas h1')"), timeout=90,
             what="the document on the canvas")
    win = wait_for(lambda: visible_windows("^plan.md$"), timeout=30, what="the window titled plan.md")[0]

    # The accelerator goes through the native menu, which sends "outline".
    subprocess.run(["xdotool", "windowraise", win], env=env)
    subprocess.run(["xdotool", "windowfocus", "--sync", win], env=env)
    wait_for(lambda: driver.script("return document.hasFocus()"), timeout=20, what="the page to have the keys")
    subprocess.run(["xdotool", "key", "--window", win, "ctrl+alt+1"], env=env)
    wait_for(lambda: driver.script("return !!document.querySelector('.tq-edge[data-edge=left][data-open]')"),
             timeout=20, what="the chapters panel to open from the Outline accelerator")
    chapters = driver.script(
        "return Array.from(document.querySelectorAll('.tq-chapter')).map(b => b.textContent)")
    check(chapters == ["Plan", "Budget", "Staffing"], f"chapters listed: {chapters}")

    # The document menu: desktop key hints, then the way back to the library.
    driver.script("document.querySelector('.tq-hint[data-edge=right]').click()")
    hints = wait_for(lambda: driver.script("""
        const rows = Array.from(document.querySelectorAll('aside[aria-label="Document menu"] .tq-row'));
        return rows.length ? Object.fromEntries(rows.map(r => [r.querySelector('.tq-row-label').textContent,
                                                               r.querySelector('kbd')?.textContent ?? ''])) : null;
    """), timeout=20, what="the document menu")
    for label, hint in (("Export PDF…", "Shift+Ctrl+E"), ("Chapters", "Ctrl+Alt+1"), ("New", "Ctrl+N"),
                        ("Save", "Ctrl+S"), ("Focus mode", "F8"), ("Links and footnotes", "")):
        check(hints.get(label) == hint, f"hint of {label}: {hints.get(label)!r}, expected {hint!r}")
    driver.script("""
        Array.from(document.querySelectorAll('aside[aria-label="Document menu"] .tq-row'))
          .find(r => r.textContent.includes('Library')).click();
    """)
    wait_for(lambda: driver.script("return !!document.querySelector('main#main')"), timeout=20,
             what="the library screen")
    wait_for(lambda: visible_windows("^Tolvane$"), timeout=20, what="the window title of the library")

    # Preferences… (Ctrl+, on Linux) shows the Settings page.
    subprocess.run(["xdotool", "windowfocus", "--sync", win], env=env)
    subprocess.run(["xdotool", "key", "--window", win, "ctrl+comma"], env=env)
    wait_for(lambda: driver.script("return location.hash === '#settings' && !!document.querySelector("
                                   "'[role=radiogroup][aria-label=Typeface]')"),
             timeout=20, what="the Settings page from Preferences…")
    print("ok")
finally:
    driver.close()
