"""Hostile documents in the real program, driven through WebKitWebDriver: a
line of badge links that used to kill the web process opens and stays open,
and a page framed in a document cannot load local files while the document's
own frame can."""
import http.server
import os
import shutil
import sys
import threading
import time

from harness import check, private_env, wait_for
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
here = os.path.dirname(os.path.abspath(__file__))

badges = os.path.join(home, "badges.md")
shutil.copy(os.path.join(here, "fixtures", "badges.md"), badges)
secret = os.path.join(home, "secret.js")
with open(secret, "w") as f:
    f.write("window.leaked = true;\n")
picture = os.path.join(home, "pic.svg")
with open(picture, "w") as f:
    f.write('<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>')

# A web page that tries the local files from inside a frame of the document:
# the address of each is given to it in its own query.
FRAMED = """<!doctype html><body><script>
const q = new URLSearchParams(location.search);
const tell = (what) => parent.postMessage(what, "*");
const img = new Image();
img.onload = () => tell("img-loaded"); img.onerror = () => tell("img-refused");
img.src = q.get("img");
const s = document.createElement("script");
s.onload = () => tell("script-loaded"); s.onerror = () => tell("script-refused");
s.src = q.get("js");
document.body.append(s);
</script></body>"""


class Framed(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.end_headers()
        self.wfile.write(FRAMED.encode())

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Framed)
threading.Thread(target=server.serve_forever, daemon=True).start()

LOAD_IMAGE = """
const done = arguments[arguments.length - 1];
const img = new Image();
img.onload = () => done("loaded"); img.onerror = () => done("refused");
img.src = arguments[0];
"""

FRAME = """
const [url, sandbox, done] = arguments;
const got = [];
const listen = (e) => { got.push(e.data); if (got.length === 2) finish(); };
const finish = () => { window.removeEventListener("message", listen); done(got.sort().join(",")); };
window.addEventListener("message", listen);
const f = document.createElement("iframe");
if (sandbox !== null) f.setAttribute("sandbox", sandbox);
f.src = url;
document.body.append(f);
setTimeout(finish, 10000);
"""

driver = Driver(binary, env=env)
try:
    wait_for(lambda: driver.script("return !!window.__tolvaneHost"), what="the bridge")

    # The document's own frame loads local files through its bridge.
    own = driver.script("return window.__tolvaneHost.convertFileSrc(arguments[0])", picture)
    check(driver.script_async(LOAD_IMAGE, own) == "loaded", "the document's own frame could not load a local file")
    bare = own.split("?")[0]
    for url in (bare, bare + "?t=guess"):
        check(driver.script_async(LOAD_IMAGE, url) == "refused", f"an address without the run's token loaded: {url}")

    # A framed page, sandboxed or not, learns nothing of local files.
    from urllib.parse import quote
    framed = (f"http://127.0.0.1:{server.server_port}/probe?img={quote(bare)}"
              f"&js={quote(bare.replace(quote(picture, safe=''), quote(secret, safe='')))}")
    for sandbox in (None, "allow-scripts", "allow-scripts allow-same-origin"):
        got = driver.script_async(FRAME, framed, sandbox)
        check(got == "img-refused,script-refused", f"a frame ({sandbox}) reached local files: {got}")

    # The badge line: the web process stays and the document shows every badge.
    driver.script("window.__tolvaneHostDeliver('open-path', JSON.stringify(arguments[0])); return 1", badges)
    count = wait_for(lambda: driver.script("return document.querySelectorAll('.md-doc a .md-blocked').length") or 0,
                     timeout=60, what="the badges to show")
    check(count == 10, f"{count} badges shown")
    time.sleep(3)
    check(driver.script("return document.querySelectorAll('.md-doc a .md-blocked').length") == 10,
          "the page went away after showing the badges")
finally:
    driver.close()
    server.shutdown()
print("hostile documents: ok")
