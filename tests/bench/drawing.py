"""Drawing figures of the real program (WebKitGTK) for documents made of many
small blocks: 5,000, 10,000 and 20,000 ATX headings, setext headings and task
lines, each handed to a running program's start page the way the system
opens a file, and timed in the page from that moment until every block is
drawn and two frames have passed (the program's own start, which varies a
lot on a busy machine, stays out; a one-line document is the reference).
Beside each: the growth against the
size before (sizes double: target at most 2.2x) and the ratio to Chromium
drawing the same text (web/bench/drawing.bench.mjs, run from here; target at
most 2x). Prints figures; never fails on timing.

    xvfb-run -a -s '-screen 0 1600x1200x24' dbus-run-session -- python3 tests/bench/drawing.py build/tolvane
"""
import json
import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "integration"))
from harness import private_env, wait_for  # noqa: E402
from webdriver import Driver  # noqa: E402

binary = sys.argv[1]
sizes = [int(s) for s in os.environ.get("SIZES", "5000,10000,20000").split(",") if s]
kinds = [k for k in os.environ.get("KINDS", "atx,setext,task").split(",") if k]
rounds = int(os.environ.get("RUNS", "1"))
web = os.path.join(os.path.dirname(__file__), "..", "..", "web")

MAKERS = {
    "atx": lambda n: "\n\n".join(f"# h{i}" for i in range(n)) + "\n",
    "setext": lambda n: "\n\n".join(f"a{i}\n=" for i in range(n)) + "\n",
    "task": lambda n: "\n".join("- [ ] x" for _ in range(n)) + "\n",
}

# Runs in the page: hands the document over as the system would, then notes
# the time once every block is drawn and two frames have passed.
OPEN_AND_TIME = """
const settled = () => {
  const article = document.querySelector('.tq-canvas article');
  return !!article && !article.hasAttribute('aria-busy') && !document.querySelector('.tq-canvas [data-pending]')
    && !!article.querySelector('.tq-block');
};
window.__drawn = null;
const t0 = performance.now();
const poll = () => {
  if (!settled()) return void setTimeout(poll, 20);
  requestAnimationFrame(() => requestAnimationFrame(() => { window.__drawn = performance.now() - t0; }));
};
window.__tolvaneHostDeliver('open-path', JSON.stringify(arguments[0]));
setTimeout(poll, 20);
return 1;
"""


def answer(d, script):
    """The page's answer, or None while it is too busy to give one."""
    try:
        return d.script(script)
    except OSError:
        return None


def draw_time(path, env):
    """Milliseconds from handing `path` to a started program until it is drawn whole."""
    d = Driver(binary, env=env)
    try:
        wait_for(lambda: answer(d, "return !!window.__tolvaneHost && document.body.innerText.includes('Open a Markdown file')"),
                 timeout=120, what="the start page")
        d.script(OPEN_AND_TIME, path)
        wait_for(lambda: answer(d, "return window.__drawn") is not None, timeout=900, what="every block drawn")
        return d.script("return window.__drawn")
    finally:
        d.close()


def main():
    home, env = private_env()
    paths = {}
    for kind in kinds:
        for n in sizes:
            paths[(kind, n)] = os.path.join(home, f"{kind}-{n}.md")
            with open(paths[(kind, n)], "w") as f:
                f.write(MAKERS[kind](n))
    tiny = os.path.join(home, "tiny.md")
    with open(tiny, "w") as f:
        f.write("# h0\n")

    chromium = None
    try:
        out = subprocess.run(["node", "bench/drawing.bench.mjs"], cwd=web, capture_output=True, text=True, timeout=3600,
                             env={**os.environ, "JSON": "1", "SIZES": ",".join(map(str, sizes)), "KINDS": ",".join(kinds)})
        chromium = json.loads(out.stdout.strip().splitlines()[-1])
    except Exception as error:  # the WebKit figures still print
        print(f"(Chromium figures not taken: {error})")

    base = statistics.median(draw_time(tiny, env) for _ in range(max(rounds, 2)))
    print(f"drawing time in WebKitGTK (from handing the file over to every block drawn; one-line document {base:.0f} ms)")
    print("growth per doubling: target at most 2.2x; ratio to Chromium: target at most 2x")
    for kind in kinds:
        before = None
        for n in sizes:
            ms = statistics.median(draw_time(paths[(kind, n)], env) for _ in range(rounds))
            line = f"{kind:<7} {n:>6}  {ms:>8.0f} ms"
            if before:
                line += f"  growth {ms / before:.2f}x"
            if chromium and str(n) in chromium.get(kind, {}):
                c = chromium[kind][str(n)]
                line += f"  Chromium {c:.0f} ms, ratio {ms / c:.2f}x"
            print(line, flush=True)
            before = ms


main()
