"""Crash recovery brings back the document that died, never another one.
A first run leaves a small file's unsaved text behind (the program is killed);
a second run opens a document of several megabytes in a window under the same
name, edits it, and its page process is killed: the large document comes back
(its text too large to keep, so as last saved, which the page says), never the
small file with its old text."""
import os
import signal
import subprocess
import sys
import time

from harness import check, private_env, visible_windows, wait_for

binary = sys.argv[1]
home, env = private_env()
small = os.path.join(home, "notes-a.md")
small_text = "# Alpha notes\n\nFirst paragraph of the notes.\n"
with open(small, "w") as f:
    f.write(small_text)
big = os.path.join(home, "big.md")
with open(big, "w") as f:
    f.write("# Big\n\n" + "".join(f"Paragraph {i} of a long report, with enough words to fill a line or two.\n\n"
                                  for i in range(60000)))
check(os.path.getsize(big) > 4_000_000, "the large document is several megabytes")
big_text = open(big).read()


def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True)


def web_processes(pid):
    out = subprocess.run(["pgrep", "-P", str(pid), "-f", "WebKitWebProcess"], capture_output=True, text=True).stdout
    return sorted(int(p) for p in out.split())


def titled(name):
    return visible_windows(f"^{name}$")


def type_into(win, text):
    xdotool("windowfocus", "--sync", win)
    time.sleep(0.5)
    xdotool("mousemove", "--window", win, "300", "150")
    xdotool("click", "1")
    time.sleep(1.0)
    xdotool("key", "End")
    xdotool("type", text)


# First run: unsaved text of the small file is recorded, then the program dies.
first = subprocess.Popen([binary, small], env=env)
try:
    win = wait_for(lambda: titled("notes-a.md"), timeout=90, what="the window to show notes-a.md")[0]
    type_into(win, " stale")
    wait_for(lambda: titled("• notes-a.md"), timeout=20, what="the edited mark")
    time.sleep(2.0)  # the page keeps its record about every second while a block changes
finally:
    first.kill()
    first.wait(10)

# Second run: the large document, edited, loses its page process.
second = subprocess.Popen([binary, big], env=env)
try:
    win = wait_for(lambda: titled("big.md"), timeout=120, what="the window to show big.md")[0]
    time.sleep(3.0)
    type_into(win, " fresh")
    wait_for(lambda: titled("• big.md"), timeout=30, what="the edited mark")
    time.sleep(2.0)
    before = wait_for(lambda: web_processes(second.pid), what="the page process")
    for pid in before:
        os.kill(pid, signal.SIGKILL)
    wait_for(lambda: [p for p in web_processes(second.pid) if p not in before], timeout=30, what="a new page process")
    # The window shows the large document again, never the small file.
    wait_for(lambda: titled("• big.md") or titled("big.md"), timeout=120, what="the large document to come back")
    deadline = time.time() + 6
    while time.time() < deadline:
        check(not visible_windows("notes-a"), "the small file came back in the large document's window")
        time.sleep(0.3)
    check(titled("big.md") or titled("• big.md"), "the large document stays shown")
    check(open(small).read() == small_text and open(big).read() == big_text, "no file was written without Save")
    print("recovery of a large document: ok")
finally:
    second.terminate()
    try:
        second.wait(10)
    except subprocess.TimeoutExpired:
        second.kill()
