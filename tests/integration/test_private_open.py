"""Opening a document with remote content off sends no request: images,
diagrams whose configuration or shapes name outside addresses, a hand-written
diagram element and a bare link all stay quiet in the real program. A click on
the placeholder the program drew then loads the picture, which proves the
recording server was reachable all along."""
import http.server
import os
import sys
import threading
import time

from harness import check, private_env, wait_for
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
requests = []


class Recorder(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        requests.append(self.path)
        self.send_response(200)
        self.send_header("Content-Type", "image/svg+xml")
        self.end_headers()
        self.wfile.write(b'<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>')

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Recorder)
threading.Thread(target=server.serve_forever, daemon=True).start()
at = f"http://127.0.0.1:{server.server_port}"

doc = os.path.join(home, "private.md")
with open(doc, "w") as f:
    f.write(f"""# Private

![tracker]({at}/image.png)

{at}/bare-link

<img src="{at}/raw-img.png"> and <svg><image href="{at}/svg-image.png"/></svg>

<div class="md-mermaid">graph TD; A[<img src="{at}/raw-diagram.png">]</div>

```mermaid
%%{{init: {{"themeCSS": "* {{ mask-image: url({at}/theme-css.png) }}"}}}}%%
graph TD
  A@{{ img: "{at}/shape.png", label: "a", pos: "t", w: 60, h: 60 }}
  A --> B
```

```mermaid
%%{{init: {{"flowchart": {{"htmlLabels": true}}, "htmlLabels": true}}}}%%
graph TD
  C["<img src='{at}/html-label.png'>"] --> D
```
""")

driver = Driver(binary, env=env)
try:
    wait_for(lambda: driver.script("return !!window.__tolvaneHost"), what="the bridge")
    # The library screen is up, so the page listens for files to open.
    wait_for(lambda: driver.script("return document.body.innerText.includes('Open a Markdown file')"),
             timeout=60, what="the library screen")
    driver.script("window.__tolvaneHostDeliver('open-path', JSON.stringify(arguments[0])); return 1", doc)
    wait_for(lambda: driver.script("return document.querySelectorAll('.md-doc .md-blocked[data-blocked=remote]').length") or 0,
             timeout=60, what="the document to show its blocked picture")
    # Diagrams are drawn after the first screen: give them time to finish or fail.
    wait_for(lambda: driver.script(
        "return document.querySelectorAll('.md-mermaid[data-rendered], .md-mermaid[data-failed]').length >= 2")
        , timeout=60, what="the diagrams to settle")
    time.sleep(4)
    check(requests == [], f"opening the document sent requests: {requests}")

    # The program's own placeholder is the user's way to load remote content.
    driver.script("document.querySelector('.md-doc .md-blocked[data-blocked=remote]').click(); return 1")
    wait_for(lambda: requests, timeout=30, what="the picture to load after the click")
finally:
    driver.close()
    server.shutdown()
print("private open: ok")
