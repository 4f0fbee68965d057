"""The native link preview in the real program, driven through WebDriver and
read back from the screen: the view sits exactly at the page's rectangle and
follows it, hides and shows, goes when the page reloads, refuses addresses
that are not web pages, shows a page that forbids framing, and the page in it
never reaches the bridge, the app's schemes or a file address."""
import http.server
import subprocess
import sys
import threading
import time

from harness import check, private_env, visible_windows, wait_for
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()

# Magenta while the page in the preview finds nothing of the app; red as soon
# as it reaches any of it. After a moment it tries to leave for a file.
PAGE = """<!doctype html><html><head><style>html,body{margin:0;height:100%;background:#ff00ff}</style></head><body>
<script>
const bad = () => { document.documentElement.style.background = document.body.style.background = "#ff0000"; };
if (window.__tolvaneHost || (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tolvane)) bad();
fetch("tolvane://localhost/app").then(bad, () => {});
const img = new Image(); img.onload = bad; img.src = "tolvane-asset://localhost/%2Fetc%2Fhostname";
window.open("http://127.0.0.1:1/");
setTimeout(() => { location.href = "file:///etc/hostname"; }, 300);
setTimeout(() => { location.href = "tolvane://localhost/app"; }, 600);
</script></body></html>"""


class Pages(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("X-Frame-Options", "DENY")
        self.send_header("Content-Security-Policy", "frame-ancestors 'none'")
        self.end_headers()
        self.wfile.write(PAGE.encode())

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Pages)
threading.Thread(target=server.serve_forever, daemon=True).start()
page = f"http://127.0.0.1:{server.server_port}/denies-framing"

CALL = """
const done = arguments[arguments.length - 1];
window.__tolvaneHost.invoke(arguments[0], arguments[1]).then(v => done({ok: true, value: v}), e => done({ok: false, error: String(e)}));
"""


def boxes(wid):
    """Bounding boxes of the magenta and of the red pixels in a capture of the screen."""
    shot = subprocess.run(["import", "-window", wid, "png:-"], capture_output=True).stdout
    size = subprocess.run(["identify", "-format", "%w %h", "png:-"], input=shot, capture_output=True).stdout.split()
    w, h = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", "png:-", "rgb:-"], input=shot, capture_output=True).stdout
    found = {"magenta": None, "red": None}
    for y in range(h):
        row = raw[y * w * 3:(y + 1) * w * 3]
        for name, colour in (("magenta", b"\xff\x00\xff"), ("red", b"\xff\x00\x00")):
            x = row.find(colour)
            while x != -1 and x % 3:
                x = row.find(colour, x + 1)
            if x == -1:
                continue
            x //= 3
            last = x
            i = row.rfind(colour)
            while i != -1 and i % 3:
                i = row.rfind(colour, 0, i)
            last = i // 3
            b = found[name]
            found[name] = (x, y, last, y) if b is None else (min(b[0], x), b[1], max(b[2], last), y)
    return found


def size_of(box):
    return box[2] - box[0] + 1, box[3] - box[1] + 1


driver = Driver(binary, env=env)
try:
    wait_for(lambda: driver.script("return !!window.__tolvaneHost"), what="the bridge")
    wait_for(lambda: visible_windows("."), what="the window")
    wid = "root"  # the only window on this screen
    call = lambda name, args: driver.script_async(CALL, name, args)

    for url in ("file:///etc/hostname", "tolvane://localhost/app", "javascript:alert(1)"):
        got = call("open_peek", {"url": url, "x": 0, "y": 0, "width": 10, "height": 10})
        check(got == {"ok": False, "error": "Only web pages open in the preview."}, f"{url}: {got}")

    # The page is on 127.0.0.1: shown as the reader agreed to in the panel.
    check(call("open_peek", {"url": page, "x": 100, "y": 120, "width": 300, "height": 200, "local": True})["ok"],
          "open_peek failed")
    first = wait_for(lambda: boxes(wid)["magenta"], timeout=30, what="the preview to show")
    time.sleep(1.5)  # the page in it has tried everything by now
    seen = boxes(wid)
    check(seen["red"] is None, "the page in the preview reached the app")
    check(seen["magenta"] == first, f"the preview moved or left its page: {first} then {seen['magenta']}")
    check(size_of(first) == (300, 200), f"the preview is {size_of(first)}, not 300 x 200")

    # It follows the page's rectangle.
    call("place_peek", {"x": 150, "y": 160, "width": 240, "height": 180, "visible": True})
    target = lambda b: b if b and size_of(b) == (240, 180) else None
    try:
        moved = wait_for(lambda: target(boxes(wid)["magenta"]), timeout=10, what="the move")
    except AssertionError:
        raise AssertionError(f"the preview did not follow: {boxes(wid)['magenta']} (was {first})")
    check((moved[0] - first[0], moved[1] - first[1]) == (50, 40), f"moved by {(moved[0] - first[0], moved[1] - first[1])}")

    # Hidden while something covers it, back at the current place after.
    call("place_peek", {"x": 150, "y": 160, "width": 240, "height": 180, "visible": False})
    wait_for(lambda: boxes(wid)["magenta"] is None, what="the preview to hide")
    call("place_peek", {"x": 150, "y": 160, "width": 240, "height": 180, "visible": True})
    check(wait_for(lambda: boxes(wid)["magenta"], what="the preview to show again") == moved, "shown elsewhere")

    # A reload of the page removes the view.
    driver.script("location.reload(); return 1")
    wait_for(lambda: boxes(wid)["magenta"] is None, timeout=30, what="the reload to remove the preview")
    wait_for(lambda: driver.script("return !!window.__tolvaneHost"), what="the bridge after the reload")
    got = call("place_peek", {"x": 150, "y": 160, "width": 240, "height": 180, "visible": True})
    time.sleep(1.0)
    check(got["ok"] and boxes(wid)["magenta"] is None, "a removed view came back")

    # Through the page: a click on a link in a document opens the panel, and
    # the host lays the view exactly over the panel's placeholder.
    doc = f"{home}/sources.md"
    with open(doc, "w") as f:
        f.write(f"# Sources\n\nSee [the page]({page}) for more.\n")
    driver.script("window.__tolvaneHostDeliver('open-path', JSON.stringify(arguments[0])); return 1", doc)
    wait_for(lambda: driver.script("return document.querySelectorAll('.tq-canvas a').length"), timeout=60,
             what="the document")
    driver.script("document.querySelector('.tq-canvas a').click(); return 1")
    agree = ("const b = Array.from(document.querySelectorAll('.tq-peek button'))"
             ".find(b => b.textContent.includes('Show it anyway')); b?.click(); return !!b")
    wait_for(lambda: driver.script(agree), what="the panel to ask about a page of this computer")
    measure = ("const r = document.querySelector('.tq-peek-native')?.getBoundingClientRect();"
               "return r && r.width ? [r.width, r.height] : null")
    wait_for(lambda: driver.script(measure), what="the panel's placeholder")
    # The card slides in; the view follows when it has arrived.
    arrived = ("return document.querySelector('.tq-peek').getAnimations({subtree: true})"
               ".every(a => a.playState !== 'running' || a.effect?.getComputedTiming().endTime === Infinity)")
    wait_for(lambda: driver.script(arrived), timeout=20, what="the panel to finish sliding in")
    holder = driver.script(measure)
    shown = wait_for(lambda: (lambda b: b if b and size_of(b) == (round(holder[0]), round(holder[1])) else None)(
        boxes(wid)["magenta"]), timeout=30, what=f"the view over the placeholder {holder}")
    check(boxes(wid)["red"] is None, "the page in the preview reached the app")
    # A menu over the page hides the view; it comes back when the menu goes.
    driver.script("const m = document.createElement('div'); m.setAttribute('role', 'menu'); m.id = 'probe-menu';"
                  "document.body.append(m); return 1")
    wait_for(lambda: boxes(wid)["magenta"] is None, what="a menu to hide the preview")
    driver.script("document.getElementById('probe-menu').remove(); return 1")
    check(wait_for(lambda: boxes(wid)["magenta"], what="the preview back") == shown, "back elsewhere")
    # Close in the panel removes the view.
    driver.script("document.querySelector('.tq-peek [aria-label=\"Close\"]').click(); return 1")
    wait_for(lambda: boxes(wid)["magenta"] is None, what="Close to remove the preview")
    print("peek: ok")
finally:
    driver.close()
    server.shutdown()
