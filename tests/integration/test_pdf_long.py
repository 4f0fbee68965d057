"""The PDF inspector on a long document in the real program: while its
pages are still being laid out, the shown pages scroll under the mouse
wheel and Escape closes the inspector (the window answers); opened again,
Export pressed while the pages are being laid out waits for them and asks
for one file only; the written file is read back: pdfinfo counts the sheets the inspector showed, and pdftotext
finds the last section's heading on the last sheet."""
import os
import re
import subprocess
import sys
import time

from harness import check, geometry, private_env, visible_windows, wait_for
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
target = os.path.join(home, "ledger.pdf")

SECTIONS = 40
parts = ["# Harvest ledger", ""]
for n in range(1, SECTIONS + 1):
    rows = "\n".join(f"| Field {n}.{r} | {r * 17} t | plot {r} |" for r in range(1, 15))
    parts.append(f"## Section {n}\n\nThe harvest of block {n} was weighed at the gate.\n\n"
                 f"| Field | Weight | Note |\n|---|---:|---|\n{rows}\n\n"
                 f"```python\ndef total_{n}(rows):\n    return sum(r.weight for r in rows)\n```\n")
# The last section is short, so its heading lands on the last sheet.
parts.append("## Closing notes\n\nEvery block was weighed twice.\n")
doc = os.path.join(home, "ledger.md")
with open(doc, "w") as f:
    f.write("\n".join(parts))


def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True)


d = Driver(binary, args=[doc], env=env)
try:
    wait_for(lambda: d.show_window_where("return !!document.querySelector('.tq-canvas h1')"), timeout=90, what="the document")
    win = wait_for(lambda: visible_windows("^ledger[.]md$"), what="the document window")[0]

    def state():
        return d.script("""
          const root = document.getElementById('pdf-root');
          if (!root) return {open: false};
          const stage = root.querySelector('.pdf-stage');
          return {open: true, status: root.querySelector('.pdf-status').textContent,
                  shown: root.querySelectorAll('.pdf-pages > .pagedjs_pages > .pagedjs_page').length,
                  scrolled: stage.scrollTop,
                  done: root.querySelector('.pdf-pages').hasAttribute('data-zoomed'),
                  exported: Array.from(document.querySelectorAll('.tq-toast')).filter(t => t.textContent.includes('PDF exported')).length};
        """)

    def open_inspector():
        xdotool("windowraise", win)
        xdotool("windowfocus", "--sync", win)
        xdotool("key", "ctrl+shift+e")

    # While the layout runs: pages show, the wheel scrolls them, Escape closes.
    open_inspector()
    wait_for(lambda: (s := state())["open"] and s["shown"] >= 2 and not s["done"], timeout=120,
             what="pages shown while the rest are laid out")
    w, h = geometry(win)
    xdotool("mousemove", "--window", win, str(w * 3 // 4), str(h // 2))
    for _ in range(5):
        xdotool("click", "5")
    moved = wait_for(lambda: (s := state())["scrolled"] > 0 and s, timeout=30, what="the pages to scroll")
    check(not moved["done"] and re.fullmatch(r"Laying out page \d+…", moved["status"]), f"scrolled after the layout: {moved}")
    xdotool("key", "Escape")
    wait_for(lambda: not state()["open"], timeout=30, what="Escape to close the inspector during the layout")

    # Opened again, Export is pressed while the pages are laid out: the save
    # dialog comes once they are all done, and only once.
    open_inspector()
    wait_for(lambda: (s := state())["open"] and s["shown"] >= 2 and not s["done"], timeout=120,
             what="the second layout under way")
    before = set(visible_windows("."))
    d.script("document.querySelector('#pdf-root .pdf-export').click()")
    dialog = wait_for(lambda: [w for w in visible_windows(".") if w not in before], timeout=180, what="the save dialog")[-1]
    ready = state()
    check(ready["done"] and re.match(r"\d+ pages", ready["status"]), f"the save dialog came before the pages: {ready}")
    count = int(re.match(r"(\d+) pages", ready["status"]).group(1))
    check(count == ready["shown"] and count > 20, f"header {ready['status']} for {ready['shown']} pages")
    time.sleep(1.0)
    xdotool("windowfocus", "--sync", dialog)
    xdotool("key", "ctrl+a")
    xdotool("type", target)
    xdotool("key", "Return")
    wait_for(lambda: os.path.exists(target) and state()["exported"] == 1, timeout=120, what="the exported file")
    check(not [w for w in visible_windows(".") if w not in before], "a second save dialog opened")
    info = subprocess.run(["pdfinfo", target], capture_output=True, text=True).stdout
    pages = int(re.search(r"Pages:\s+(\d+)", info).group(1))
    check(pages == count, f"{pages} sheets for {count} pages shown")
    last = subprocess.run(["pdftotext", "-f", str(pages), "-l", str(pages), target, "-"], capture_output=True, text=True).stdout
    check("Closing notes" in last, f"last sheet: {last[:200]!r}")
    # Every sheet numbers itself against the count set once all pages were laid out.
    first = subprocess.run(["pdftotext", "-f", "1", "-l", "1", target, "-"], capture_output=True, text=True).stdout
    check(f"1 / {pages}" in first and f"{pages} / {pages}" in last, f"page numbers: {first[-80:]!r}, {last[-80:]!r}")
    print("pdf long document: ok")
finally:
    d.close()
