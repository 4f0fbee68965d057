"""The text of an exported PDF reads back as the page shows it: a report
with figures in a table (digits, brackets, decimal points), a heading, bold
words, a link, a numbered list and a diagram is exported from the PDF inspector of the real
program. pdftotext finds every figure and bracket of the table and the
other texts, and pdffonts lists every face as an embedded real font subset,
none drawn as Type 3 glyph procedures (which carry no text)."""
import os
import re
import subprocess
import sys

from harness import check, private_env, visible_windows, wait_for
from pdf_inspector import export_through_dialog, open_inspector
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
SOURCE = """# Borehole report

Readings of **well 7** taken on 3 May (see [License 1.1](https://example.org/license)).

| Layer | Depth (m) | Flow [l/s] | Share |
|---|---:|---:|---:|
| Clay | 1.20 | 0.05 | 12% |
| Sand (wet) | 4.75 | 2.30 | 48% |
| Gravel | 9.08 | 7.61 | 40% |

7. Seal the well
8. Log the reading

```mermaid
graph LR
  A[Pump 2] --> B[Tank 40]
```
"""
# What pdftotext must read, whatever the layout puts between the words.
EXPECTED = ["Borehole report", "well 7", "3 May", "License 1.1", "Depth (m)", "Flow [l/s]", "1.20", "0.05", "12%",
            "Sand (wet)", "4.75", "2.30", "48%", "9.08", "7.61", "40%", "Pump 2", "Tank 40", "Seal the well", "Log the reading"]
doc = os.path.join(home, "report.md")
with open(doc, "w") as f:
    f.write(SOURCE)

d = Driver(binary, args=[doc], env=env)
try:
    wait_for(lambda: d.show_window_where(
        "const h = document.querySelector('.tq-canvas h1'); return !!h && h.textContent === 'Borehole report'"),
        timeout=90, what="the report to show")
    win = wait_for(lambda: visible_windows("^report[.]md$"), what="the document window")[0]
    # The inspector lays the pages out once the diagram is drawn.
    open_inspector(d, env, win)

    target = os.path.join(home, "report.pdf")
    export_through_dialog(d, env, target)
    wait_for(lambda: "PDF exported" in d.script("return document.body.innerText"), timeout=60, what="the success toast")

    for mode in ([], ["-layout"]):
        text = subprocess.run(["pdftotext", *mode, target, "-"], capture_output=True, text=True).stdout
        flat = re.sub(r"\s+", " ", text)
        missing = [word for word in EXPECTED if word not in flat]
        check(not missing, f"pdftotext {' '.join(mode)} misses {missing}; it reads: {flat!r}")
        # The list's numbers are drawn from its markers.
        check(re.search(r"\b7\.\s*Seal the well", flat) and re.search(r"\b8\.\s*Log the reading", flat),
              f"pdftotext {' '.join(mode)} loses the list's numbers: {flat!r}")

    listing = subprocess.run(["pdffonts", target], capture_output=True, text=True).stdout
    print(listing)
    rows = listing.splitlines()[2:]
    check(rows, "pdffonts lists no font")
    type3 = [row for row in rows if "Type 3" in row]
    check(not type3, f"faces drawn as Type 3 glyph procedures: {type3}")
    for row in rows:
        # name, type, encoding, then the emb, sub and uni columns.
        check(re.search(r"\byes\s+yes\s+(yes|no)\s+\d+\s+\d+\s*$", row), f"face not embedded as a subset: {row}")
    names = " ".join(row.split()[0] for row in rows)
    for face in ("Inter", "Geist"):
        check(re.search(rf"\+{face}\b", names), f"the static {face} face is not among the fonts: {names}")
    print("pdf text: ok")
finally:
    d.close()
