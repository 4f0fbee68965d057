"""Long and wide blocks on the PDF inspector's pages in the real program: a
12-column table of long words, a 200-line listing whose every line is
indented, and the paragraph after it. Every line of the listing, every cell and
the paragraph are drawn inside a page's content box (the table whole on
one page, cut at its right edge, with one finding naming the columns cut
off), on A4 and Letter with each margin; the exported PDF, read back by
pdftotext, holds every line of the listing and the paragraph after it."""
import os
import re
import subprocess
import sys
import time

from harness import check, private_env, visible_windows, wait_for
from pdf_inspector import export_through_dialog
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
target = os.path.join(home, "listing.pdf")

LINES = [f"  const value{i} = compute({i}, \"text\") // line {i}" for i in range(200)]
WORD = "Unbreakable" + "x" * 18
HEAD = "| " + " | ".join(f"{WORD}H{c}" for c in range(12)) + " |"
RULE = "|" + "---|" * 12
ROWS = ["| " + " | ".join(f"{WORD}{r}c{c}" for c in range(12)) + " |" for r in range(4)]
SOURCE = "\n".join([
    "# Listing", "", "The table and the listing below are long.", "",
    HEAD, RULE, *ROWS, "",
    "```ts", *LINES, "```", "",
    "The paragraph after the listing.", "",
])
doc = os.path.join(home, "listing.md")
with open(doc, "w") as f:
    f.write(SOURCE)

# Every non-blank character on the pages, inside its page's content box or not.
DRAWN = """
  const out = {inside: '', outside: [], tables: []};
  for (const content of document.querySelectorAll('#pdf-root .pagedjs_page_content')) {
    const c = content.getBoundingClientRect();
    const walker = document.createTreeWalker(content, NodeFilter.SHOW_TEXT);
    const range = document.createRange();
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      const cell = n.parentElement.closest('td, th');
      for (let i = 0; i < n.data.length; i++) {
        if (/\\s/.test(n.data[i])) continue;
        range.setStart(n, i); range.setEnd(n, i + 1);
        const r = range.getBoundingClientRect();
        if (r.width === 0 && r.height === 0) continue;
        // A glyph's box may reach past its line (a large heading on tight lines): its middle counts.
        const middle = (r.top + r.bottom) / 2;
        const rows = middle >= c.top && middle <= c.bottom && r.left >= c.left - 1.5;
        // A table wider than the page is cut at the right edge: its cells stay on the page's rows.
        if (rows && (r.right <= c.right + 1.5 || cell)) out.inside += n.data[i];
        else if (out.outside.length < 5) out.outside.push(n.data.slice(Math.max(0, i - 12), i + 12));
      }
    }
  }
  const pages = Array.from(document.querySelectorAll('#pdf-root .pagedjs_page'));
  for (const table of document.querySelectorAll('#pdf-root .pagedjs_page table')) {
    out.tables.push({page: pages.indexOf(table.closest('.pagedjs_page')) + 1, rows: table.querySelectorAll('tr').length,
                     cells: table.querySelectorAll('th, td').length});
  }
  return out;
"""


def squeeze(text):
    return re.sub(r"\s+", "", text)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True)


d = Driver(binary, args=[doc], env=env)
try:
    wait_for(lambda: d.show_window_where("return !!document.querySelector('.tq-canvas h1')"), timeout=90, what="the document")
    win = wait_for(lambda: visible_windows("^listing[.]md$"), what="the document window")[0]

    def state():
        return d.script("""
          const root = document.getElementById('pdf-root');
          if (!root) return null;
          const button = root.querySelector('.pdf-export');
          return {status: root.querySelector('.pdf-status').textContent,
                  pages: root.querySelectorAll('.pagedjs_page').length,
                  ready: !!button && !button.disabled && root.querySelector('.pdf-pages').hasAttribute('data-zoomed'),
                  findings: Array.from(root.querySelectorAll('.pdf-finding p')).map(p => p.textContent)};
        """)

    xdotool("windowraise", win)
    xdotool("windowfocus", "--sync", win)
    xdotool("key", "ctrl+shift+e")
    wait_for(lambda: (s := state()) and s["ready"], timeout=120, what="the laid-out pages")

    def lay_out(paper, margin):
        d.script("const p = document.querySelector('#pdf-root .pagedjs_pages'); if (p) p.dataset.old = '1';")
        clicked = d.script("""
          const names = arguments[0];
          let clicked = false;
          for (const name of names) {
            const r = Array.from(document.querySelectorAll('#pdf-root [role=radio]')).find(r => r.textContent === name);
            if (r.getAttribute('aria-checked') !== 'true') { r.click(); clicked = true; }
          }
          return clicked;
        """, [paper, margin])
        if not clicked:
            d.script("document.querySelector('#pdf-root .pagedjs_pages').removeAttribute('data-old')")
        fresh = "return !!document.querySelector('#pdf-root .pagedjs_pages:not([data-old])')"
        wait_for(lambda: d.script(fresh) and (s := state()) and s["ready"], timeout=120,
                 what=f"the {paper} layout with {margin} margins")
        # The findings are listed as the layout ends: the table's, once.
        last = {}

        def listed():
            last.update(state())
            return last["ready"] and last["findings"] and last

        try:
            return wait_for(listed, timeout=30, what="the findings")
        except Exception:
            raise AssertionError(f"{paper}, {margin}: no findings listed: {last}")

    for paper in ("A4", "Letter"):
        for margin in ("Narrow", "Normal", "Wide"):
            label = f"{paper}, {margin}"
            laid = lay_out(paper, margin)
            drawn = d.script(DRAWN)
            inside = drawn["inside"]
            missing = [i for i, line in enumerate(LINES) if squeeze(line) not in inside]
            check(not missing, f"{label}: listing lines {missing[:10]}… ({len(missing)}) not drawn inside the pages")
            check("Theparagraphafterthelisting." in inside, f"{label}: the paragraph after the listing is not drawn inside the pages")
            cells = [f"{WORD}H{c}" for c in range(12)] + [f"{WORD}{r}c{c}" for r in range(4) for c in range(12)]
            check(all(cell in inside for cell in cells), f"{label}: cells not on the pages' rows: {drawn['outside']}")
            check([(t["rows"], t["cells"]) for t in drawn["tables"]] == [(5, 60)], f"{label}: the table is not whole: {drawn['tables']}")
            table_flags = [f for f in laid["findings"] if "Table is wider" in f]
            check(len(table_flags) == 1 and re.search(r"Table is wider than the page: \d+ of 12 columns are cut off\.", table_flags[0]),
                  f"{label}: table findings {laid['findings']}")
            check(len(laid["findings"]) == 1, f"{label}: findings {laid['findings']}")

    # The exported file holds every line of the listing.
    export_through_dialog(d, env, target)
    wait_for(lambda: subprocess.run(["pdfinfo", target], capture_output=True).returncode == 0, timeout=60, what="a whole file")
    text = subprocess.run(["pdftotext", target, "-"], capture_output=True, text=True).stdout
    printed = squeeze(text)
    lost = [i for i, line in enumerate(LINES) if squeeze(line) not in printed]
    check(not lost, f"listing lines {lost[:10]}… ({len(lost)}) missing from the PDF")
    check("Theparagraphafterthelisting." in printed, "the paragraph after the listing is missing from the PDF")
    print("pdf whole blocks: ok")
finally:
    d.close()
