"""Every request of a page in the link preview passes its address guard, not
only its navigations. The reader agrees to preview a page on 127.0.0.1; that
page then tries another port of 127.0.0.1 and another loopback address,
127.0.0.2, with images, fetch, XMLHttpRequest, a web socket and a frame.
Servers on those addresses count what arrives: nothing does, while the
page's requests to its own origin still load."""
import http.server
import json
import sys
import threading
import time
from urllib.parse import parse_qs, urlparse

from harness import check, private_env, wait_for
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()

PIXEL = bytes.fromhex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b")


def counting_server(address):
    """A server that answers every request with a one-pixel image and keeps its paths."""
    hits = []

    class Counted(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            hits.append(self.path)
            self.send_response(200)
            self.send_header("Content-Type", "image/gif")
            self.send_header("Access-Control-Allow-Origin", "*")
            self.end_headers()
            self.wfile.write(PIXEL)

        do_POST = do_GET

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer((address, 0), Counted)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, hits


other, other_hits = counting_server("127.0.0.1")
far, far_hits = counting_server("127.0.0.2")
OTHER = f"127.0.0.1:{other.server_port}"
FAR = f"127.0.0.2:{far.server_port}"

# Tries each way out, then reports what each try came to on /done.
PAGE = """<!doctype html><body><script>
const img = (src) => new Promise((r) => { const i = new Image(); i.onload = () => r("loaded"); i.onerror = () => r("refused"); i.src = src; });
const get = (url) => fetch(url).then((a) => a.ok ? "loaded" : "refused", () => "refused");
const xhr = (url) => new Promise((r) => { const x = new XMLHttpRequest(); x.onload = () => r("loaded"); x.onerror = () => r("refused"); x.open("GET", url); x.send(); });
const sock = (url) => new Promise((r) => {
  try { const w = new WebSocket(url); w.onopen = () => r("open"); w.onerror = w.onclose = () => r("refused"); } catch (e) { r("refused"); }
});
const frame = (src) => new Promise((r) => {
  const f = document.createElement("iframe"); f.onload = () => r("settled"); f.src = src; document.body.append(f); setTimeout(() => r("settled"), 4000);
});
const ways = (host) => [img(`http://${host}/img`), get(`http://${host}/fetch`), xhr(`http://${host}/xhr`), sock(`ws://${host}/socket`), frame(`http://${host}/frame`)];
Promise.all([img("/same-img"), get("/same-fetch"), xhr("/same-xhr"), sock(`ws://${location.host}/same-socket`), ...ways("OTHER"), ...ways("FAR")]).then((results) => {
  new Image().src = "/done?results=" + encodeURIComponent(JSON.stringify(results));
});
</script></body>""".replace("OTHER", OTHER).replace("FAR", FAR)

own_hits = []
results = []


class Own(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        own_hits.append(self.path.split("?")[0])
        if self.path.startswith("/done"):
            results.append(json.loads(parse_qs(urlparse(self.path).query)["results"][0]))
        page = self.path == "/page"
        self.send_response(200)
        self.send_header("Content-Type", "text/html" if page else "image/gif")
        self.end_headers()
        self.wfile.write(PAGE.encode() if page else PIXEL)

    def log_message(self, *args):
        pass


own = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Own)
threading.Thread(target=own.serve_forever, daemon=True).start()
base = f"http://127.0.0.1:{own.server_port}"

driver = Driver(binary, env=env)
try:
    wait_for(lambda: driver.script("return !!window.__tolvaneHost"), what="the bridge")
    doc = f"{home}/probe.md"
    with open(doc, "w") as f:
        f.write(f"# Probe\n\nSee [probe]({base}/page) here.\n")

    # Sent again until it shows: a path sent while the page is still starting may come before it listens.
    def opened():
        if driver.script("return document.querySelectorAll('.tq-canvas a').length"):
            return True
        driver.script("window.__tolvaneHostDeliver('open-path', JSON.stringify(arguments[0])); return 1", doc)
        time.sleep(3)
        return False

    wait_for(opened, timeout=120, what="the document")
    driver.script("document.querySelector('.tq-canvas a').click(); return 1")
    wait_for(lambda: driver.script("return !!Array.from(document.querySelectorAll('.tq-peek button'))"
                                   ".find(b => b.textContent.includes('Show it anyway'))"),
             what="the panel to ask before showing a local page")
    driver.script("Array.from(document.querySelectorAll('.tq-peek button'))"
                  ".find(b => b.textContent.includes('Show it anyway')).click(); return 1")

    wait_for(lambda: results, timeout=90, what="the previewed page to report its requests")
    got = results[0]
    # The servers here speak no web socket: a socket's handshake arriving is what counts.
    same, outside = got[:3], got[4:]
    check(same == ["loaded"] * 3, f"the page's own requests did not load: {got}")
    check(all(r != "loaded" and r != "open" for r in outside), f"a request outside the page's origin got through: {got}")
    check(other_hits == [], f"another port of 127.0.0.1 was reached: {other_hits}")
    check(far_hits == [], f"127.0.0.2 was reached: {far_hits}")
    check({"/page", "/same-img", "/same-fetch", "/same-xhr", "/same-socket"} <= set(own_hits), f"own origin requests: {own_hits}")
    print("peek requests: ok")
finally:
    driver.close()
    for s in (own, other, far):
        s.shutdown()
