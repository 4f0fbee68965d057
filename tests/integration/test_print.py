"""PDF output of the real program, driven through WebKitWebDriver: the page
calls export_pdf and the file is read back with pdfinfo and pdftotext (paper
size in points, the page's words), replacing an old file or a link at the
target, refusals, and two exports at once (the run's first two among them)."""
import os
import re
import subprocess
import sys
import time

from harness import check, private_env, visible_windows, wait_for
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
out_dir = os.path.join(home, "out")
os.makedirs(out_dir)

# Start the call and keep its outcome on the page, so a slow export is polled
# for instead of holding a WebDriver request open.
START = """
window.__results = window.__results || {};
const [id, name, args] = arguments;
window.__results[id] = null;
window.__tolvaneHost.invoke(name, args)
  .then(v => { window.__results[id] = {ok: true, value: v}; },
        e => { window.__results[id] = {ok: false, error: String(e)}; });
"""

# A page of its own words, with a second page's worth below, so what prints
# does not depend on the application's layout.
PAGE = """
document.documentElement.innerHTML =
  '<head><style>html,body{margin:0;background:#fff;color:#000;font:16px sans-serif}' +
  '.tall{height:1500px}</style></head>' +
  '<body><p>Quarterly harvest ledger</p><div class="tall"></div><p>Closing remarks here</p></body>';
return document.body.innerText.length;
"""


def pdfinfo(path):
    r = subprocess.run(["pdfinfo", path], capture_output=True, text=True)
    check(r.returncode == 0, f"pdfinfo {path}: {r.stderr}")
    size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", r.stdout)
    pages = re.search(r"Pages:\s+(\d+)", r.stdout)
    return (round(float(size.group(1))), round(float(size.group(2)))), int(pages.group(1))


def pdftext(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True).stdout


d = Driver(binary, env=env)
try:
    d.get("tolvane://localhost/app")
    check(d.script("return typeof window.__tolvaneHost") == "object", "bridge present")
    # The application takes the whole document over when it starts; replace
    # it only once that is done, and make sure it stays replaced.
    last = [None]

    def settled():
        size = d.script("return document.documentElement.outerHTML.length")
        steady = size == last[0] and size > 1000
        last[0] = size
        return steady
    wait_for(settled, what="the application to start")
    d.script(PAGE)
    time.sleep(1.0)
    check("Quarterly harvest ledger" in d.script("return document.body.innerText"), "the probe page stayed")
    counter = [0]

    def start(name, args):
        counter[0] += 1
        d.script(START, str(counter[0]), name, args)
        return str(counter[0])

    def result(id, timeout=90):
        deadline = time.time() + timeout
        while time.time() < deadline:
            r = d.script("return window.__results[arguments[0]]", id)
            if r is not None:
                return r
            time.sleep(0.2)
        raise AssertionError(f"call {id} never answered")

    def export(path, w, h):
        return result(start("export_pdf", {"path": path, "widthPt": w, "heightPt": h}))

    # The run's first two exports start in the same moment: the second waits
    # for the first one's search for the printer that writes files instead of
    # taking a search under way for "no such printer".
    firsts = [os.path.join(out_dir, f"first-{n}.pdf") for n in (1, 2)]
    d.script("""
      window.__results = window.__results || {};
      for (const [id, path] of arguments[0]) {
        window.__results[id] = null;
        window.__tolvaneHost.invoke("export_pdf", {path, widthPt: 300, heightPt: 300})
          .then(v => { window.__results[id] = {ok: true, value: v}; },
                e => { window.__results[id] = {ok: false, error: String(e)}; });
      }
    """, [["first-1", firsts[0]], ["first-2", firsts[1]]])
    for n, path in enumerate(firsts, start=1):
        r = result(f"first-{n}")
        check(r == {"ok": True, "value": None}, f"first exports of the run, number {n}: {r}")
        check(pdfinfo(path)[0] == (300, 300), f"first export {n} wrote its file")
    for path in firsts:
        os.remove(path)

    # A new file: the requested paper, both pages, the page's words.
    target = os.path.join(out_dir, "ledger report.pdf")
    r = export(target, 500, 700)
    check(r == {"ok": True, "value": None}, f"export answered null: {r}")
    size, pages = pdfinfo(target)
    check(size == (500, 700), f"paper size in points: {size}")
    check(pages >= 2, f"the tall page went onto several pages: {pages}")
    text = pdftext(target)
    check("Quarterly harvest ledger" in text and "Closing remarks here" in text, f"words in the PDF: {text!r}")
    check(sorted(os.listdir(out_dir)) == ["ledger report.pdf"], f"nothing staged is left: {os.listdir(out_dir)}")

    # An old file at the path is replaced by the new PDF.
    with open(target, "wb") as f:
        f.write(b"old contents")
    check(export(target, 612, 792)["ok"], "export over an old file")
    check(pdfinfo(target)[0] == (612, 792), "the old file was replaced with letter paper")

    # A link at the path is replaced, never written through.
    victim = os.path.join(home, "victim.txt")
    with open(victim, "w") as f:
        f.write("keep me")
    link = os.path.join(out_dir, "link.pdf")
    os.symlink(victim, link)
    check(export(link, 300, 400)["ok"], "export onto a link")
    check(not os.path.islink(link) and pdfinfo(link)[0] == (300, 400), "the link became the PDF")
    check(open(victim).read() == "keep me", "the link's target is untouched")

    # Two exports at once, each with its own paper.
    a, b = os.path.join(out_dir, "a.pdf"), os.path.join(out_dir, "b.pdf")
    ia = start("export_pdf", {"path": a, "widthPt": 400, "heightPt": 400})
    ib = start("export_pdf", {"path": b, "widthPt": 842, "heightPt": 595})
    check(result(ia)["ok"] and result(ib)["ok"], "both exports answered")
    check(pdfinfo(a)[0] == (400, 400) and pdfinfo(b)[0] == (842, 595), "each export kept its paper")

    # Refusals: a missing argument, a path with no file name, a missing folder.
    cases = [
        ({"path": target, "heightPt": 10}, "invalid args `widthPt` for command `export_pdf`"),
        ({"path": "/", "widthPt": 100, "heightPt": 100}, "Invalid file path: /"),
        ({"path": os.path.join(home, "no such folder", "x.pdf"), "widthPt": 100, "heightPt": 100},
         "No such file or directory"),
    ]
    for args, expected in cases:
        r = result(start("export_pdf", args))
        check(not r["ok"] and expected in r["error"], f"{args}: {r}")
    check(not os.path.exists(os.path.join(home, "no such folder")), "no folder was made")

    r = result(start("print_window", {"widthPt": 100}))
    check(not r["ok"] and "invalid args `heightPt` for command `print_window`" in r["error"], f"print_window args: {r}")

    # The print panel: cancelling it is an answer (false), not an error.
    before = set(visible_windows("."))
    ip = start("print_window", {"widthPt": 595, "heightPt": 842})
    panel = wait_for(lambda: [w for w in visible_windows(".") if w not in before], what="the print panel")
    # No window manager runs here: give the panel the keyboard by hand.
    time.sleep(1.0)
    subprocess.run(["xdotool", "windowfocus", "--sync", panel[-1]], capture_output=True)
    subprocess.run(["xdotool", "key", "Escape"], capture_output=True)
    r = result(ip)
    check(r == {"ok": True, "value": False}, f"cancelled panel answers false: {r}")
    check(export(os.path.join(out_dir, "after.pdf"), 200, 200)["ok"], "exports work after the panel closed")
    print("print: ok")
finally:
    d.close()
