"""Copy as Rich Text in the real program, read back from the X clipboard
with xclip: the menu item (its application action, reached over the
session bus as a click on the item reaches it) leaves an HTML flavour
holding the document's heading, table and code, and a plain-text one."""
import os
import re
import subprocess
import sys
from html import unescape

from desktop import wait_settled
from harness import check, clipboard, menu_action, private_env, stop, visible_windows, wait_for

binary = sys.argv[1]
home, env = private_env()
SOURCE = "# Rich Clip\n\nSome *words* here.\n\n| Fruit | Qty |\n|---|--:|\n| Apple | 3 |\n\n```js\nlet zed = 1;\n```\n"
doc = os.path.join(home, "rich.md")
with open(doc, "w") as f:
    f.write(SOURCE)


def html_text(html):
    return unescape(re.sub(r"<[^>]+>", "", html)).replace("\xa0", " ")


app = subprocess.Popen([binary, doc], env=env)
try:
    win = wait_for(lambda: visible_windows("^rich[.]md$"), timeout=90, what="its window")[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", win], env=env, capture_output=True)
    wait_settled(binary, home, "after opening the document", limit=0.1)
    menu_action(env, "copy-rich", settle=0)
    wait_for(lambda: "text/html" in clipboard(env, "TARGETS"), timeout=20, what="the HTML flavour")
    targets = clipboard(env, "TARGETS")
    html = clipboard(env, "text/html")
    plain = clipboard(env, "text/plain")
    check("text/plain" in targets, f"flavours: {targets}")
    # The page's clipboard writer restyles the markup; the structure and words stay.
    for part in ["<h1", "<table", "<td", "<em>words</em>", "<pre"]:
        check(part in html, f"{part!r} missing from the HTML flavour: {html!r}")
    words = html_text(html)
    for part in ["Rich Clip", "Apple", "let zed = 1;"]:
        check(part in words, f"{part!r} missing from the HTML flavour's text: {words!r}")
    for words in ["Rich Clip", "Apple", "let zed = 1;"]:
        check(words in plain, f"{words!r} missing from the plain flavour: {plain!r}")
    check("<" not in plain, f"markup in the plain flavour: {plain!r}")
    print("rich clipboard: ok")
finally:
    stop(app)
