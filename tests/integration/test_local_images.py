"""Local pictures leave the real program inlined, and the run's secret token
never leaves it: a document beside a PNG and an SVG is copied as rich text
(the X clipboard read back with xclip), exported as HTML and as a Word
document through the save dialog (the files read back with Python's own
parsers), and none of it holds a local-file address or the token."""
import base64
import os
import re
import subprocess
import sys
import struct
import time
import zipfile
import zlib

from desktop import wait_settled
from harness import check, clipboard, menu_action, private_env, stop, visible_windows, wait_for, xdotool

binary = sys.argv[1]
home, env = private_env()
folder = os.path.join(home, "notes")
os.makedirs(folder)


def png(width, height, rgb):
    """A small PNG of one colour, made here so the test needs no picture file."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


PNG = png(4, 4, (200, 20, 20))
with open(os.path.join(folder, "red.png"), "wb") as f:
    f.write(PNG)
with open(os.path.join(folder, "mark.svg"), "w") as f:
    f.write('<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">'
            '<script>alert(1)</script><rect width="40" height="20" fill="#0a7"/></svg>\n')
doc = os.path.join(folder, "pics.md")
with open(doc, "w") as f:
    f.write("# Pictures\n\nA raster ![red square](red.png) and a drawing ![green mark](mark.svg).\n")

LEAKS = re.compile(r"tolvane-asset|[?&]t=[0-9a-f]{16,}", re.I)


def check_no_leak(text, where):
    m = LEAKS.search(text)
    check(m is None, f"{where} holds a local-file address or the token: …{text[max(0, m.start() - 80):m.end() + 80] if m else ''}…")


def save_as(target, what):
    """Answers the save dialog that the export opens with `target`."""
    dialog = wait_for(lambda: [w for w in visible_windows(".") if w not in before[0]], what=f"the save dialog of {what}")[-1]
    time.sleep(1.0)
    xdotool(env, "windowfocus", "--sync", dialog)
    xdotool(env, "key", "ctrl+a")
    xdotool(env, "type", target)
    xdotool(env, "key", "Return")
    wait_for(lambda: os.path.exists(target) and os.path.getsize(target) > 0, timeout=60, what=f"{target} to be written")


app = subprocess.Popen([binary, doc], env=env)
before = [set()]
try:
    win = wait_for(lambda: visible_windows("^pics[.]md$"), timeout=90, what="its window")[0]
    xdotool(env, "windowfocus", "--sync", win)
    wait_settled(binary, home, "after opening the document", limit=0.1)

    # Rich copy: both pictures inline, as a PNG and as cleaned SVG markup.
    menu_action(env, "copy-rich", settle=0)
    try:
        wait_for(lambda: "data:image/" in clipboard(env, "text/html"), timeout=30, what="the pictures on the clipboard")
    except AssertionError:
        print("clipboard:", clipboard(env, "text/html")[:1500])
        raise
    html = clipboard(env, "text/html")
    check_no_leak(html, "the HTML flavour")
    check("data:image/png;base64," in html, f"the PNG is not inline: {html[:400]!r}")
    svgs = re.findall(r"data:image/svg\+xml;base64,([A-Za-z0-9+/=]+)", html)
    check(len(svgs) == 1, f"the SVG is not inline: {html[:400]!r}")
    markup = base64.b64decode(svgs[0]).decode()
    check("<rect" in markup and "<script" not in markup, f"the SVG is not cleaned: {markup!r}")
    check_no_leak(clipboard(env, "text/plain"), "the plain flavour")

    # HTML export.
    page = os.path.join(home, "pics.html")
    before[0] = set(visible_windows("."))
    menu_action(env, "export-html", settle=0)
    save_as(page, "the HTML export")
    text = open(page, encoding="utf-8").read()
    check_no_leak(text, "the exported page")
    check("data:image/png;base64," in text and "data:image/svg+xml;base64," in text, "pictures inline in the page")
    wait_for(lambda: not [w for w in visible_windows(".") if w not in before[0] and w != win], what="the dialog to go")

    # Word export: both pictures are pictures of the package, no address anywhere.
    word = os.path.join(home, "pics.docx")
    before[0] = set(visible_windows("."))
    menu_action(env, "export-docx", settle=0)
    save_as(word, "the Word export")
    wait_for(lambda: zipfile.is_zipfile(word), timeout=30, what="the Word document to be written whole")
    with zipfile.ZipFile(word) as z:
        media = [n for n in z.namelist() if n.startswith("word/media/")]
        check(len(media) == 2, f"pictures in the Word document: {z.namelist()}")
        for n in z.namelist():
            check_no_leak(z.read(n).decode("latin-1"), f"the Word part {n}")
    print("local images: ok")
finally:
    stop(app)
