"""The PDF inspector's export in the real program: a document with a title,
tables, code and math is opened, Ctrl+Shift+E (the menu's Export PDF…)
shows its pages, the Export PDF button asks for a place in the save dialog,
and the written file is read back by independent programs: pdfinfo (one
sheet per laid-out page, the paper in points), pdftotext -layout (the title
at the top and "N / M" at the foot of every page), pdffonts (every font
embedded) and qpdf --check. Each paper and orientation is checked, and
the file's title field holds the document's title, while the window keeps
its own title. The page checks find nothing in the ledger on any paper,
and the first paper laid out again gives the same pages and findings. On
A4 landscape with narrow margins every section reaches the PDF."""
import os
import re
import subprocess
import sys
import time

from harness import check, private_env, visible_windows, wait_for
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
out_dir = os.path.join(home, "exports")
os.makedirs(out_dir)

sections = []
for n in range(1, 7):
    rows = "\n".join(f"| Field {n}.{r} | {r * 17} t | {r * 3}% |" for r in range(1, 13))
    sections.append(
        f"## Section {n}\n\nThe harvest of block {n} was weighed at the gate and logged by hand.\n\n"
        f"| Field | Weight | Moisture |\n|---|---:|---:|\n{rows}\n\n"
        f"```python\ndef total_{n}(rows):\n    return sum(r.weight for r in rows)\n```\n\n"
        f"$$\nW_{n} = \\sum_{{i=1}}^{{12}} w_i\n$$\n"
    )
SOURCE = "# Harvest ledger\n\n" + "\n".join(sections)
doc = os.path.join(home, "ledger.md")
with open(doc, "w") as f:
    f.write(SOURCE)

PAPERS = {  # (paper, landscape) → points as pdfinfo prints them, rounded
    ("a4", False): (595.28, 841.89),
    ("a4", True): (841.89, 595.28),
    ("letter", False): (612.0, 792.0),
    ("letter", True): (792.0, 612.0),
}


def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True)


def run(*cmd):
    return subprocess.run(list(cmd), capture_output=True, text=True)


def pdfinfo(path):
    r = run("pdfinfo", path)
    check(r.returncode == 0, f"pdfinfo {path}: {r.stderr}")
    size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", r.stdout)
    pages = int(re.search(r"Pages:\s+(\d+)", r.stdout).group(1))
    title = re.search(r"^Title:\s+(.*)$", r.stdout, re.M)
    return (float(size.group(1)), float(size.group(2))), pages, title and title.group(1).strip()


def page_sizes(path, pages):
    r = run("pdfinfo", "-f", "1", "-l", str(pages), path)
    return [(float(a), float(b)) for a, b in re.findall(r"Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts", r.stdout)]


d = Driver(binary, args=[doc], env=env)
try:
    wait_for(lambda: d.show_window_where(
        "const h = document.querySelector('.tq-canvas h1'); return !!h && h.textContent === 'Harvest ledger'"), timeout=90, what="the document to show")
    win = wait_for(lambda: visible_windows("^ledger[.]md$"), what="the document window")[0]
    page_title = d.script("return document.title")

    def state():
        return d.script("""
          const root = document.getElementById('pdf-root');
          if (!root) return null;
          const button = root.querySelector('.pdf-export');
          return {status: root.querySelector('.pdf-status').textContent,
                  pages: root.querySelectorAll('.pagedjs_page').length,
                  ready: !!button && !button.disabled && root.querySelector('.pdf-pages').hasAttribute('data-zoomed'),
                  findings: Array.from(root.querySelectorAll('.pdf-finding p')).map(p => p.textContent),
                  toasts: Array.from(document.querySelectorAll('.tq-toast')).map(t => t.textContent)};
        """)

    def focus_window():
        xdotool("windowraise", win)
        xdotool("windowfocus", "--sync", win)
        time.sleep(0.3)

    # The menu's Export PDF… by its key opens the inspector over the document.
    focus_window()
    xdotool("key", "ctrl+shift+e")
    # The header catches up with the pages a moment after the button comes back.
    first = wait_for(lambda: (s := state()) and s["ready"] and re.fullmatch(r"\d+ pages · Portrait", s["status"]) and s,
                     timeout=60, what="the laid-out pages and their count in the header")

    def choose(paper, landscape):
        # Mark the pages shown now, so only a later layout counts.
        d.script("const p = document.querySelector('#pdf-root .pagedjs_pages'); if (p) p.dataset.old = '1';")
        clicked = d.script("""
          const [paper, landscape] = arguments;
          let clicked = false;
          const root = document.getElementById('pdf-root');
          const radio = (name) => root.querySelector(`[role=radio][aria-checked=false]`) &&
            Array.from(root.querySelectorAll('[role=radio]')).find(r => r.textContent === name);
          for (const name of [paper === 'a4' ? 'A4' : 'Letter', landscape ? 'Landscape' : 'Portrait']) {
            const r = radio(name);
            if (r && r.getAttribute('aria-checked') !== 'true') { r.click(); clicked = true; }
          }
          return clicked;
        """, paper, landscape)
        if not clicked:
            d.script("document.querySelector('#pdf-root .pagedjs_pages').removeAttribute('data-old')")
        want = "Landscape" if landscape else "Portrait"
        fresh = "return !!document.querySelector('#pdf-root .pagedjs_pages:not([data-old])')"
        return wait_for(lambda: d.script(fresh) and (s := state()) and s["ready"] and s["status"].endswith(want) and s,
                        timeout=60, what=f"the {paper} {want} layout")

    def export(target):
        """Presses Export PDF and answers the save dialog with `target`."""
        before = set(visible_windows("."))
        d.script("document.querySelector('#pdf-root .pdf-export').click()")
        dialog = wait_for(lambda: [w for w in visible_windows(".") if w not in before], what="the save dialog")[-1]
        time.sleep(1.0)
        xdotool("windowfocus", "--sync", dialog)
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "10", target)
        xdotool("key", "Return")
        wait_for(lambda: dialog not in visible_windows("."), what="the save dialog to close")

    for n, ((paper, landscape), (w, h)) in enumerate(PAPERS.items()):
        laid = choose(paper, landscape)
        # Nothing of the ledger is wider or taller than a page: a block split
        # across pages leaves only a run-on past the page's end, not drawn.
        check(laid["findings"] == [], f"{paper} landscape={landscape}: findings {laid['findings']}")
        target = os.path.join(out_dir, f"ledger-{n}.pdf")
        wait_for(lambda: not state()["toasts"], what="the last toast to go")
        export(target)
        wait_for(lambda: "PDF exported" in (state() or {"toasts": []})["toasts"], timeout=60,
                 what=f"the success toast for {target}")
        (pw, ph), pages, title = pdfinfo(target)
        label = f"{paper} landscape={landscape}"
        check(title == "Harvest ledger", f"{label}: title field {title!r}")
        check(d.script("return document.title") == page_title, f"{label}: page title after export")
        check(visible_windows("^ledger[.]md$") == [win], f"{label}: window title after export")
        check(pages == laid["pages"], f"{label}: {pages} sheets for {laid['pages']} laid-out pages")
        for size in page_sizes(target, pages):
            check(abs(size[0] - w) < 0.6 and abs(size[1] - h) < 0.6, f"{label}: sheet {size}, wanted {(w, h)}")
        text = run("pdftotext", "-layout", target, "-").stdout
        sheets = text.split("\f")[:pages]
        for i, sheet in enumerate(sheets, start=1):
            lines = [l for l in sheet.splitlines() if l.strip()]
            check(lines and lines[0].strip() == "Harvest ledger", f"{label} sheet {i} begins {lines[:1]}")
            check(re.search(rf"\b{i} ?/ ?{pages}\s*$", lines[-1]), f"{label} sheet {i} ends {lines[-1:]}")
        fonts = run("pdffonts", target).stdout.splitlines()[2:]
        check(fonts, f"{label}: no fonts listed")
        for row in fonts:
            check(re.search(r"\byes\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$", row) and " yes " in row[40:],
                  f"{label}: font not embedded: {row}")
        q = run("qpdf", "--check", target)
        check(q.returncode == 0, f"{label}: qpdf --check: {q.stdout}{q.stderr}")
        check("Section 6" in text and "def total_6(rows):" in text, f"{label}: words of the last section ({pages} sheets)")

    # The same pages laid out again give the same findings.
    again = choose("a4", False)
    check((again["pages"], again["findings"]) == (first["pages"], first["findings"]),
          f"A4 portrait laid out again: {again['pages']} pages, {again['findings']}; first {first['pages']}, {first['findings']}")

    # A cancelled save dialog writes nothing, says nothing, and the button comes back.
    before = set(visible_windows("."))
    d.script("document.querySelector('#pdf-root .pdf-export').click()")
    dialog = wait_for(lambda: [w for w in visible_windows(".") if w not in before], what="the save dialog")[-1]
    time.sleep(1.0)
    xdotool("windowfocus", "--sync", dialog)
    xdotool("key", "Escape")
    wait_for(lambda: (s := state()) and s["ready"], what="the button after a cancel")
    check(sorted(os.listdir(out_dir)) == [f"ledger-{n}.pdf" for n in range(len(PAPERS))],
          f"files after a cancel: {os.listdir(out_dir)}")

    # A4 landscape with narrow margins: pages wider than the inspector's
    # stage, where the page being filled sits left of the stage's edge.
    # Every section is on a printed page, none left past the last one.
    choose("a4", True)
    d.script("document.querySelector('#pdf-root .pagedjs_pages').dataset.old = '1'")
    d.script("Array.from(document.querySelectorAll('#pdf-root [role=radio]')).find(r => r.textContent === 'Narrow').click()")
    narrow = wait_for(lambda: d.script("return !!document.querySelector('#pdf-root .pagedjs_pages:not([data-old])')")
                      and (s := state()) and s["ready"] and s["status"].endswith("Landscape") and s,
                      timeout=60, what="the A4 landscape layout with narrow margins")
    check(narrow["findings"] == [], f"narrow margins: findings {narrow['findings']}")
    target = os.path.join(out_dir, "ledger-narrow.pdf")
    wait_for(lambda: not state()["toasts"], what="the last toast to go")
    export(target)
    wait_for(lambda: "PDF exported" in (state() or {"toasts": []})["toasts"], timeout=60,
             what=f"the success toast for {target}")
    _, pages, _ = pdfinfo(target)
    check(pages == narrow["pages"], f"narrow margins: {pages} sheets for {narrow['pages']} laid-out pages")
    text = run("pdftotext", "-layout", target, "-").stdout
    missing = [n for n in range(1, 7) if f"Section {n}" not in text or f"def total_{n}(rows):" not in text]
    check(not missing, f"narrow margins: sections {missing} missing from {pages} sheets")
    print("pdf export: ok")
finally:
    d.close()
