"""What the link preview refuses in the real program, with a server on
127.0.0.1 counting requests: a link to an address of this computer opens no
page until the reader says so in the panel (nor when the page asks the host
directly), and a page shown in the preview opens no print dialog and no
alert, confirm or prompt box of its own accord."""
import http.server
import subprocess
import sys
import threading
import time

from harness import check, private_env, visible_windows, wait_for, window_name
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()

# Red while a dialog holds the page's script up; magenta once every dialog
# call has come back unanswered. Then it asks to print.
PAGE = """<!doctype html><html><head><style>html,body{margin:0;height:100%;background:#ff0000}</style></head><body>
<script>
setTimeout(() => {
  alert("alert"); confirm("confirm"); prompt("prompt");
  document.documentElement.style.background = document.body.style.background = "#ff00ff";
  window.print();
  setTimeout(() => window.print(), 500);
}, 300);
</script></body></html>"""

hits = []


class Pages(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        hits.append(self.path)
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.end_headers()
        self.wfile.write(PAGE.encode())

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Pages)
threading.Thread(target=server.serve_forever, daemon=True).start()
base = f"http://127.0.0.1:{server.server_port}"

CALL = """
const done = arguments[arguments.length - 1];
window.__tolvaneHost.invoke(arguments[0], arguments[1]).then(v => done({ok: true, value: v}), e => done({ok: false, error: String(e)}));
"""


def magenta_shown():
    png = subprocess.run(["import", "-window", "root", "png:-"], capture_output=True).stdout
    shot = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png, capture_output=True).stdout
    return b"\xff\x00\xff" * 50 in shot


driver = Driver(binary, env=env)
try:
    wait_for(lambda: driver.script("return !!window.__tolvaneHost"), what="the bridge")
    wait_for(lambda: visible_windows("."), what="the window")

    # Asked directly, the host shows no loopback page, under any spelling.
    # (Each in a view of its own, given time to start its page process.)
    for url in (f"http://2130706433:{server.server_port}/decimal", f"http://localhost:{server.server_port}/name"):
        got = driver.script_async(CALL, "open_peek", {"url": url, "x": 100, "y": 100, "width": 300, "height": 200})
        check(got["ok"], f"open_peek failed: {got}")
        time.sleep(8.0)
        check(hits == [], f"the preview loaded {url}: {hits}")
        driver.script_async(CALL, "close_peek", {})

    # A link in a document: the panel asks first.
    doc = f"{home}/probe.md"
    with open(doc, "w") as f:
        f.write(f"# Probe\n\nSee [probe]({base}/page) here.\n")
    driver.script("window.__tolvaneHostDeliver('open-path', JSON.stringify(arguments[0])); return 1", doc)
    wait_for(lambda: driver.script("return document.querySelectorAll('.tq-canvas a').length"), timeout=60,
             what="the document")
    driver.script("document.querySelector('.tq-canvas a').click(); return 1")
    wait_for(lambda: driver.script("return document.querySelector('.tq-peek')?.textContent.includes("
                                   "'This address is on this computer or your network')"),
             what="the panel to ask before showing a local page")
    time.sleep(4.0)
    check(hits == [], f"the preview loaded a local page unasked: {hits}")

    # Told to, it shows the page; the page's dialogs and print requests come to nothing.
    driver.script("Array.from(document.querySelectorAll('.tq-peek button'))"
                  ".find(b => b.textContent.includes('Show it anyway')).click(); return 1")
    wait_for(lambda: hits, what="the page to load once the reader agreed")
    check(hits == ["/page"], f"requests: {hits}")
    wait_for(magenta_shown, timeout=30, what="the page's script to get past its dialogs")
    time.sleep(2.0)
    dialogs = [w for w in visible_windows(".") if "print" in window_name(w).lower()]
    check(dialogs == [], f"a print dialog opened: {dialogs}")
    check(magenta_shown(), "the page went away")
    print("peek guard: ok")
finally:
    driver.close()
    server.shutdown()
