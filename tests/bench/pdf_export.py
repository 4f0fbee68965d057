"""PDF figures of the real program: the inspector's layout of a 10-block note
and of documents of about 50 and 200 pages (tables, code, math), against
the same layouts in Chromium (web/bench/pdf.bench.mjs, run from here), and
the desktop export of the laid-out pages against Chromium's --print-to-pdf
of the same paged HTML (a snapshot of the laid-out pages with their styles),
less Chromium's start-up (printing a blank page), in the same run. Prints
figures as ratios (targets: the 50-page layout at most 1.5x Chromium's; the
200-page layout at most 4.5x the 50-page one; the first page drawn within
1 s; no task of 200 ms or more while laying out; export at most 1.5x
Chromium); never fails on timing. Build web/out first (npx next build).
STEPS=1 adds the time of each of the layout's steps, the stretches of
100 ms or more the page could not answer, and the medians of filling one
page and of the time from one page done to the next begun.

    xvfb-run -a -s '-screen 0 1600x1200x24' dbus-run-session -- python3 tests/bench/pdf_export.py build/tolvane
"""
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "integration"))
from harness import private_env, visible_windows, wait_for  # noqa: E402
from webdriver import Driver  # noqa: E402

binary = sys.argv[1]
rounds = int(os.environ.get("ROUNDS", "3"))
home, env = private_env()
work = tempfile.mkdtemp(prefix="tolvane-pdf-bench-")


def long_document(sections):
    out = ["# Harvest ledger", ""]
    for n in range(1, sections + 1):
        rows = "\n".join(f"| Field {n}.{r} | {r * 17} t | {r * 3}% | plot {r} |" for r in range(1, 15))
        out.append(
            f"## Section {n}\n\nThe harvest of block {n} was weighed at the gate and logged by hand, "
            "then checked against the scale's own tally before the carts went on.\n\n"
            f"| Field | Weight | Moisture | Note |\n|---|---:|---:|---|\n{rows}\n\n"
            f"```python\ndef total_{n}(rows):\n    kept = [r for r in rows if r.ok]\n    return sum(r.weight for r in kept)\n```\n\n"
            f"$$\nW_{{{n}}} = \\sum_{{i=1}}^{{14}} w_i \\cdot (1 - m_i)\n$$\n")
    return "\n".join(out)


SECTIONS = os.environ.get("SECTIONS", "58 232").split()
docs = {"note": "# Short note\n\n" + "\n\n".join(f"Paragraph {i} of the note." for i in range(9)) + "\n"}
for n in SECTIONS:
    docs[n] = long_document(int(n))
paths = {}
for name, text in docs.items():
    paths[name] = os.path.join(home, f"{name}.md")
    with open(paths[name], "w") as f:
        f.write(text)

WEB = os.path.join(os.path.dirname(__file__), "..", "..", "web")
with open(os.path.join(WEB, "bench", "pdf-layout-probe.js")) as f:
    PROBE = f.read()

EXPORT = """
window.__bench = null;
const [path, w, h] = arguments; const done = (v) => { window.__bench = v; };
const t0 = performance.now();
window.__tolvaneHost.invoke('export_pdf', {path, widthPt: w, heightPt: h})
  .then(() => done({ms: performance.now() - t0}), (e) => done({error: String(e)}));
"""

# The laid-out pages with every rule the page has, for Chromium.
SNAPSHOT = """
const css = [];
for (const sheet of document.styleSheets) {
  try { for (const r of sheet.cssRules) css.push(r.cssText); } catch (e) {}
}
const text = css.join('\\n').replace(/url\\((["']?)\\/_next\\//g, 'url($1_next/');
return '<!doctype html><html><head><meta charset="utf-8"><style>' + text + '</style></head><body>' +
  document.getElementById('pdf-root').outerHTML + '</body></html>';
"""


def timed(d, script, *args):
    """Starts an in-page measurement and polls for its result (a long layout
    outlasts a WebDriver request)."""
    d.script(script, *args)
    return wait_for(lambda: d.script("return window.__bench"), timeout=900, what="the measurement")


def pages_of(path):
    out = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
    m = re.search(r"Pages:\s+(\d+)", out)
    return int(m.group(1)) if m else 0


def chromium_print(html_path, pdf_path):
    start = time.perf_counter()
    subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-pdf-header-footer",
                    f"--print-to-pdf={pdf_path}", "file://" + html_path],
                   capture_output=True, timeout=300)
    return (time.perf_counter() - start) * 1000


def med(xs):
    return statistics.median(xs)


layout = {}
for name in docs:
    d = Driver(binary, args=[paths[name]], env=env)
    try:
        wait_for(lambda: d.show_window_where("return !!document.querySelector('.tq-canvas h1')"), timeout=90, what="the document")
        win = wait_for(lambda: visible_windows(rf"^{name}[.]md$"), what="its window")[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", win], env=env, capture_output=True)
        d.script(PROBE)
        subprocess.run(["xdotool", "key", "ctrl+shift+e"], env=env, capture_output=True)
        layout[name] = wait_for(lambda: d.script(
            "const p = window.__pdfProbe; return p && p.done !== null && p.first >= 0 ? p : null"),
            timeout=3600, what="the layout")
        if name != SECTIONS[0]:
            continue
        exports = []
        for i in range(rounds):
            r = timed(d, EXPORT, os.path.join(work, f"desktop-{i}.pdf"), 595.28, 841.89)
            if "error" in r:
                raise SystemExit(f"export failed: {r['error']}")
            exports.append(r["ms"])
        snapshot = d.script(SNAPSHOT)
    finally:
        d.close()

# The same documents in Chromium, in this run.
bench_env = dict(os.environ, JSON="1", SECTIONS=" ".join(SECTIONS), BENCH_PORT=os.environ.get("BENCH_PORT", "4398"))
chromium_layout = json.loads(subprocess.run(["node", "bench/pdf.bench.mjs"], cwd=WEB, env=bench_env, capture_output=True,
                                            text=True, check=True).stdout.strip().splitlines()[-1])

out_dir = os.path.join(os.path.dirname(__file__), "..", "..", "web", "out")
html_path = os.path.join(os.path.abspath(out_dir), "pdf-bench-snapshot.html")
blank_path = os.path.join(work, "blank.html")
with open(html_path, "w") as f:
    f.write(snapshot)
with open(blank_path, "w") as f:
    f.write("<!doctype html><title>blank</title>")
try:
    chrome = [chromium_print(html_path, os.path.join(work, f"chromium-{i}.pdf")) for i in range(rounds)]
    blank = [chromium_print(blank_path, os.path.join(work, f"blank-{i}.pdf")) for _ in range(rounds)]
finally:
    os.remove(html_path)

desktop_ms = med(exports)
chrome_ms = med(chrome) - med(blank)


def describe(engine, figures):
    for name, r in figures.items():
        label = "note" if name == "note" else f"{name} sections"
        print(f"{engine}, {label}: {r['pages']} pages laid out in {r['done']:.0f} ms ({r['done'] / r['pages']:.0f} ms a page), "
              f"first page drawn at {r['first']:.0f} ms, longest task {r['longest']:.0f} ms")
        if os.environ.get("STEPS"):
            steps = sorted(r.get("steps", {}).items(), key=lambda kv: kv[1])
            print("  steps (ms): " + ", ".join(f"{k} {v}" for k, v in steps))
            print("  stalls (at+ms): " + ", ".join(f"{at}+{ms}" for at, ms in r.get("stalls", [])[:12])
                  + f"; library loaded ahead: {r.get('libraryAhead')}")
            per = r.get("perPage") or {}
            if per.get("fill") is not None:
                print(f"  per page (median ms): filling {per['fill']}, from one page done to the next begun {per.get('between')}")
    if len(SECTIONS) > 1:
        a, b = figures[SECTIONS[0]], figures[SECTIONS[1]]
        print(f"{engine}: {b['pages']} pages take {b['done'] / a['done']:.2f}x the time of {a['pages']} pages "
              f"for {b['pages'] / a['pages']:.2f}x the pages (target at most 4.5x)")


describe("desktop", layout)
describe("chromium", {k: v for k, v in chromium_layout.items()})
for n in SECTIONS:
    print(f"desktop / chromium layout, {n} sections: {layout[n]['done'] / chromium_layout[n]['done']:.2f}x"
          + (" (target at most 1.5x)" if n == SECTIONS[0] else ""))
print(f"desktop export of {pages_of(os.path.join(work, 'desktop-0.pdf'))} sheets: {desktop_ms:.0f} ms")
print(f"chromium --print-to-pdf of the same pages ({pages_of(os.path.join(work, 'chromium-0.pdf'))} sheets): "
      f"{med(chrome):.0f} ms, less {med(blank):.0f} ms start-up = {chrome_ms:.0f} ms")
print(f"desktop export / chromium print: {desktop_ms / chrome_ms:.2f}x (target at most 1.5x)")
