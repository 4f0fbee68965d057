"""A file given on the command line is the first thing its window shows: the
library screen never comes on the page before it, and the document is on the
page while the host still starts the window's other work."""
import os
import sys

from harness import check, private_env, wait_for
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
doc = os.path.join(home, "notes.md")
with open(doc, "w") as f:
    f.write("# Notes\n\nThe first paragraph.\n\n- one\n- two\n")

MARKS = "return performance.getEntriesByType('mark').map(m => m.name)"

d = Driver(binary, args=[doc], env=env)
try:
    # The automation session has a window of its own; the file opens in another.
    wait_for(lambda: d.show_window_where("return !!document.querySelector('.tq-canvas .tq-block')"), timeout=90,
             what="the document")
    marks = d.script(MARKS)
    check("tq-document-shown" in marks, f"the document screen came on the page: {marks}")
    check("tq-library-shown" not in marks, f"the library screen never came on the page before the document: {marks}")
    check(d.script("return document.querySelector('.tq-canvas h1')?.textContent") == "Notes", "the document is shown")
    # The window without a file still starts on the library.
    wait_for(lambda: d.show_window_where("return !document.querySelector('.tq-canvas')"), timeout=30,
             what="the window without a file")
    wait_for(lambda: "tq-library-shown" in d.script(MARKS), timeout=30, what="the library in the window without a file")
    print("ok")
finally:
    d.close()
