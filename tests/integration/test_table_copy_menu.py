"""Copy Table from the menu bar in the real program under Xvfb writes what
the grid's own menu writes. The grid's menu is opened from the keyboard in a
cell and its "Copy table" chosen with Return; then the menu bar's item (the
application's own action, reached over the session bus as a click on the
item does) copies the same table. Read back by xclip, both leave the same
flavours with the same bytes: the rendered table as HTML with the local
picture inlined, the aligned Markdown source as plain text, and the view's
own record of the tab-separated flavour."""
import os
import struct
import subprocess
import sys
import time
import zlib

from harness import check, clipboard, geometry, menu_action, private_env, stop, visible_windows, wait_for, xdotool

binary = sys.argv[1]
home, env = private_env()


def png(width, height, rgb):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


with open(os.path.join(home, "dot.png"), "wb") as f:
    f.write(png(3, 3, (20, 120, 220)))
path = os.path.join(home, "t.md")
with open(path, "w") as f:
    f.write("| Name | Qty | Pic |\n|---|--:|---|\n| Apple *red* | 3 | ![dot](dot.png) |\n")

PLAIN = ("| Name        | Qty | Pic             |\n"
         "| ----------- | --: | --------------- |\n"
         "| Apple *red* |   3 | ![dot](dot.png) |")
# Offered by the clipboard itself, not by what was copied.
META = {"TARGETS", "MULTIPLE", "SAVE_TARGETS", "TIMESTAMP"}


def flavours():
    return sorted(t for t in clipboard(env, "TARGETS").split() if t not in META)


def contents():
    out = {}
    for target in flavours():
        r = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target], env=env,
                           capture_output=True, timeout=10)
        out[target] = r.stdout
    return out


def forget_clipboard():
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input="before", text=True, env=env, timeout=10)
    wait_for(lambda: flavours() and "text/html" not in flavours(), timeout=10, what="the clipboard to be replaced")


app = subprocess.Popen([binary, path], env=env)
try:
    win = wait_for(lambda: visible_windows("^t[.]md$"), timeout=90, what="the window to show t.md")[0]
    xdotool(env, "windowraise", win)
    xdotool(env, "windowfocus", "--sync", win)
    time.sleep(1.0)
    # A click below the table opens an empty paragraph; ArrowUp leaves it
    # upwards into the table, whose grid opens in its last cell.
    w, h = geometry(win)
    xdotool(env, "mousemove", "--window", win, str(w // 2), str(h // 2))
    xdotool(env, "click", "1")
    time.sleep(0.8)
    xdotool(env, "key", "Up")
    time.sleep(1.0)

    # The grid's own menu: opened with the menu key in the cell; from its
    # last item (Delete table) four steps up is Copy table.
    forget_clipboard()
    xdotool(env, "key", "Menu")
    time.sleep(0.8)
    xdotool(env, "key", "End", "Up", "Up", "Up", "Up", "Return")
    wait_for(lambda: "text/html" in flavours(), timeout=20, what="the grid menu's copy on the clipboard")
    by_grid = contents()
    # The view writes plain text with CRLF line ends.
    check(by_grid.get("text/plain", b"").decode().replace("\r\n", "\n").rstrip("\n") == PLAIN, f"grid menu, plain text: {by_grid.get('text/plain')!r}")
    html = by_grid["text/html"].decode()
    check("<table" in html and "<em>red</em>" in html, f"grid menu, html: {html!r}")
    check("data:image/png;base64," in html, f"grid menu, the picture is not inlined: {html!r}")
    check("tolvane" not in html.lower(), f"grid menu, the html names the program's addresses: {html!r}")

    # The menu bar's item, with the grid still open.
    forget_clipboard()
    menu_action(env, "table-copy")
    try:
        wait_for(lambda: flavours() == sorted(by_grid), timeout=20, what="the grid menu's flavours from the menu bar")
    except AssertionError:
        print("grid menu:", sorted(by_grid), "menu bar:", flavours(), "plain:", repr(clipboard(env)))
        raise
    by_bar = contents()
    for target, data in by_grid.items():
        check(by_bar[target] == data, f"{target} differs: grid menu {data!r}, menu bar {by_bar[target]!r}")
    print("table copy from the menu bar: ok,", ", ".join(sorted(by_grid)))
finally:
    stop(app)
