"""A sequence diagram in the PDF inspector's export of the real program:
the diagram follows a paragraph, so it does not fit under it on the first
page and starts the second whole. The exported file is read back by
independent programs: pdftotext finds every label of the diagram on one
sheet and text on every sheet (no sheet holds a lone piece of the drawing),
and pdftoppm's picture of that sheet shows no solid black area (the boxes
a drawing without its styles fills black). The inspector lists no broken
diagram."""
import os
import subprocess
import sys

from harness import check, private_env, visible_windows, wait_for
from pdf_inspector import export_through_dialog, open_inspector
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()
LABELS = ["User", "Alice", "Store", "Open", "Every minute", "Poll", "Rows", "has rows", "Show", "empty",
          "Nothing", "Think", "shared note", "Lock", "Write", "Done"]
SOURCE = """# Night shift

The rota is checked before the store opens.

```mermaid
sequenceDiagram
    autonumber
    actor U as User
    participant A as Alice
    participant DB as Store
    U->>+A: Open
    loop Every minute
        A->>DB: Poll
        DB-->>A: Rows
    end
    alt has rows
        A-)U: Show
    else empty
        A--xU: Nothing
    end
    rect rgb(200, 220, 255)
        A->>A: Think
    end
    Note over A,DB: shared note
    critical Lock
        A->>DB: Write
    end
    A-->>-U: Done
```

The end.
"""
doc = os.path.join(home, "shift.md")
with open(doc, "w") as f:
    f.write(SOURCE)


def solid_black(w, h, pixels, side=5):
    """How many side×side squares of the picture are wholly black (text strokes are thinner)."""
    black = [p < 60 for p in pixels]
    found = 0
    for y in range(0, h - side):
        row = y * w
        for x in range(0, w - side):
            if black[row + x] and all(black[(y + dy) * w + x + dx] for dy in range(side) for dx in range(side)):
                found += 1
    return found


def grey_pixels(path, sheet):
    """The sheet drawn in grey at 50 dpi by pdftoppm: (width, height, bytes)."""
    raw = subprocess.run(["pdftoppm", "-gray", "-r", "50", "-f", str(sheet), "-l", str(sheet), path],
                         capture_output=True, check=True).stdout
    # A binary PGM: "P5\n<w> <h>\n<max>\n" and then one byte a pixel.
    parts = raw.split(b"\n", 3)
    w, h = map(int, parts[1].split())
    return w, h, parts[3]


d = Driver(binary, args=[doc], env=env)
try:
    wait_for(lambda: d.show_window_where("return !!document.querySelector('.tq-canvas .md-mermaid[data-rendered] svg')"),
             timeout=90, what="the drawn diagram")
    win = wait_for(lambda: visible_windows("^shift[.]md$"), what="the document window")[0]
    open_inspector(d, env, win, timeout=60)
    findings = d.script("return document.getElementById('pdf-root').innerText")
    check("broken across pages" not in findings, f"the inspector lists a broken diagram: {findings!r}")

    target = os.path.join(home, "shift.pdf")
    export_through_dialog(d, env, target, timeout=60)

    sheets = subprocess.run(["pdftotext", "-layout", target, "-"], capture_output=True, text=True).stdout.split("\f")
    holding = [i for i, text in enumerate(sheets, start=1) if "Every minute" in text]
    check(len(holding) == 1, f"the diagram's labels on sheets {holding}: {sheets!r}")
    sheet = holding[0]
    missing = [label for label in LABELS if label not in sheets[sheet - 1]]
    check(not missing, f"labels missing from sheet {sheet}: {missing}; its text: {sheets[sheet - 1]!r}")
    check("The end." in "".join(sheets), "the paragraph after the diagram is missing")

    for i, text in enumerate(sheets[:len(sheets) - 1 if not sheets[-1].strip() else None], start=1):
        body = [line for line in text.splitlines() if line.strip()][1:-1]  # without the running title and the folio
        check(body, f"sheet {i} holds no text: {text!r}")

    w, h, pixels = grey_pixels(target, sheet)
    squares = solid_black(w, h, pixels)
    check(squares == 0, f"sheet {sheet} shows solid black areas ({squares} squares)")
    print(f"pdf diagram: ok, sheet {sheet} of {len(sheets)}")
finally:
    d.close()
