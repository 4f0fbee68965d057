"""Cold start to first paint of "/app" in the program, against a bare
WebKitGTK window showing one static page, alternating in the same run.
Prints figures (target: ratio at most 1.3); never fails on timing.

    xvfb-run -a dbus-run-session -- python3 tests/bench/startup.py build/tolvane build/tests/tolvane_bench_bare
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

program, bare = sys.argv[1], sys.argv[2]
runs = int(os.environ.get("RUNS", "7"))


def once(cmd, env):
    start = time.perf_counter()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = p.stdout.readline()
    elapsed = time.perf_counter() - start
    p.wait(30)
    if line.strip() != "first-paint":
        raise SystemExit(f"{cmd[0]} did not report a first paint")
    return elapsed * 1000


home = tempfile.mkdtemp(prefix="tolvane-bench-")
env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", TOLVANE_BENCH_FIRST_PAINT="1",
           NO_AT_BRIDGE="1", GTK_A11Y="none")
ours, base = [], []
once([bare], env)  # warm the disk cache for both alike
once([program], env)
for i in range(runs):
    base.append(once([bare], env))
    ours.append(once([program], env))
b, o = statistics.median(base), statistics.median(ours)
print(f"bare WebKitGTK window   median {b:7.1f} ms  (min {min(base):.1f}, max {max(base):.1f})")
print(f"tolvane /app            median {o:7.1f} ms  (min {min(ours):.1f}, max {max(ours):.1f})")
print(f"ratio                   {o / b:.2f}x  (target <= 1.30x)")
