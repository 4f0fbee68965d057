"""A window whose page stopped answering still closes: the page refuses a
close and settles it itself, but a hung page never answers, so a second close
request well after the first, with no call from the page in between, closes
the window."""
import os
import signal
import subprocess
import sys
import time

from harness import check, private_env, visible_windows, wait_for

binary, x11_close = sys.argv[1], sys.argv[2]
home, env = private_env()
path = os.path.join(home, "hung.md")
with open(path, "w") as f:
    f.write("# Hung\n\nA page that stops answering.\n")


def web_processes(parent):
    out = subprocess.run(["pgrep", "-P", str(parent)], capture_output=True, text=True).stdout
    pids = [int(p) for p in out.split()]
    found = []
    for pid in pids:
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if b"WebKitWebProcess" in f.read():
                    found.append(pid)
        except OSError:
            pass
    return found


program = subprocess.Popen([binary, path], env=env)
stopped = []
try:
    win = wait_for(lambda: visible_windows("^hung[.]md$"), timeout=90, what="the window to show hung.md")[0]

    # A page that answers refuses the close and settles it itself: this one
    # has nothing unsaved, so it closes at once. Stop its process instead.
    stopped = wait_for(lambda: web_processes(program.pid), timeout=30, what="the page's process")
    for pid in stopped:
        os.kill(pid, signal.SIGSTOP)
    time.sleep(1)

    subprocess.run([x11_close, win], env=env, check=True)
    time.sleep(3)
    check(win in visible_windows("^hung[.]md$"), "the first request closed the window without asking the page")
    time.sleep(9)
    subprocess.run([x11_close, win], env=env, check=True)
    wait_for(lambda: not visible_windows("hung[.]md$"), timeout=30, what="the hung window to close")
    check(program.poll() is None, "closing the last window ended the program")
    print("hung_close: ok")
finally:
    for pid in stopped:
        try:
            os.kill(pid, signal.SIGCONT)
        except OSError:
            pass
    program.terminate()
    try:
        program.wait(timeout=10)
    except subprocess.TimeoutExpired:
        program.kill()
