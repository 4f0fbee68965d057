"""Cold start to first paint in the program, against a bare WebKitGTK window
showing one static page, alternating in the same run: "/app" with no file
(the library), and with a file given on the command line, to the first frame
that shows the document (a short README and a 1 MB draft). Prints figures
(target: the document's ratio at most 1.1); never fails on timing. With
STEPS=1 it also prints, for each case, the page's own timings up to that frame
(ms from the page's start, medians): its marks, loading steps and frames, and
the web faces loaded at the screen's first frame ("faces-seen") and at the end;
and one timeline from the spawn of the program (ms, medians), the host's own
moments ("host:", e.g. window shown, page load committed, the page's first
call, the file read) beside the page's marks.

    xvfb-run -a dbus-run-session -- python3 tests/bench/startup.py build/tolvane build/tests/tolvane_bench_bare
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

program, bare = sys.argv[1], sys.argv[2]
runs = int(os.environ.get("RUNS", "7"))
show_steps = os.environ.get("STEPS") == "1"


def once(cmd, env):
    spawned = time.time() * 1000
    start = time.perf_counter()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = p.stdout.readline()
    elapsed = time.perf_counter() - start
    rest = p.stdout.read()
    p.wait(60)
    if line.strip() != "first-paint":
        raise SystemExit(f"{cmd[0]} did not report a first paint")
    steps, host = {}, {}
    for extra in rest.splitlines():
        if extra.startswith("steps "):
            steps = json.loads(extra[len("steps "):])
        if extra.startswith("host "):
            host = json.loads(extra[len("host "):])
    origin = steps.pop("origin", None)
    page = {k: v for k, v in steps.items() if isinstance(v, (int, float))}
    if origin is not None:
        for k, v in list(page.items()):
            if not k.startswith("faces"):
                page["@" + k] = origin + v - spawned
    page.update({"@" + k: v - spawned for k, v in host.items()})
    return elapsed * 1000, page


def readme(paragraphs):
    parts = ["# A project", ""]
    for i in range(paragraphs):
        parts += [f"## Part {i}", "",
                  f"Paragraph {i} with **bold**, `code` and a [link](https://example.com/{i}).", "",
                  "- one\n- two\n- three", "", "```sh\nmake install\n```", ""]
    return "\n".join(parts)


home = tempfile.mkdtemp(prefix="tolvane-bench-")
small = os.path.join(home, "README.md")
large = os.path.join(home, "draft.md")
with open(small, "w") as f:
    f.write(readme(40))
with open(large, "w") as f:
    f.write(readme(8000))
base_env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", NO_AT_BRIDGE="1", GTK_A11Y="none")
library_env = dict(base_env, TOLVANE_BENCH_FIRST_PAINT="library")
document_env = dict(base_env, TOLVANE_BENCH_FIRST_PAINT="document")
cases = [
    ("library (no file)", [program], library_env),
    (f"document {os.path.getsize(small) // 1024} KB", [program, small], document_env),
    (f"document {os.path.getsize(large) / 1048576:.1f} MB", [program, large], document_env),
]
once([bare], base_env)  # warm the disk cache for all alike
for _, cmd, env in cases:
    once(cmd, env)
base = []
times = {name: [] for name, _, _ in cases}
steps = {name: [] for name, _, _ in cases}
steps["bare"] = []
for i in range(runs):
    elapsed, page = once([bare], base_env)
    base.append(elapsed)
    steps["bare"].append(page)
    for name, cmd, env in cases:
        elapsed, page = once(cmd, env)
        times[name].append(elapsed)
        steps[name].append(page)
b = statistics.median(base)
print(f"bare WebKitGTK window        median {b:7.1f} ms  (min {min(base):.1f}, max {max(base):.1f})")
for name, _, _ in cases:
    t = times[name]
    o = statistics.median(t)
    print(f"tolvane {name:<20} median {o:7.1f} ms  (min {min(t):.1f}, max {max(t):.1f})  ratio {o / b:.2f}x")
if show_steps:
    for name in ["bare"] + [name for name, _, _ in cases]:
        def row(keys):
            keys = sorted(keys, key=lambda k: statistics.median(p[k] for p in steps[name] if k in p))
            return ", ".join(f"{k.lstrip('@')} {statistics.median(p[k] for p in steps[name] if k in p):.0f}" for k in keys)
        found = {k for page in steps[name] for k in page}
        print(f"  steps, {name}: {row(k for k in found if not k.startswith('@'))}")
        if any(k.startswith("@") for k in found):
            print(f"  from spawn, {name}: {row(k for k in found if k.startswith('@'))}")
print("target: the short document's first paint at most 1.10x the bare window")
