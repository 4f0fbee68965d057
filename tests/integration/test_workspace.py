"""The editor page inside the real program under Xvfb, driven with xdotool:
a launch with a file shows the document (the page sets the window title to
the file name), a second file gets a window of its own, a window with typed
text refuses to close until the question is answered, and reopen shows the
library."""
import os
import subprocess
import sys
import time

from harness import check, geometry, private_env, visible_windows, wait_for

binary, x11_close = sys.argv[1], sys.argv[2]
home, env = private_env()
for name, text in (("a.md", "# Alpha notes\n\nFirst paragraph of the notes.\n"), ("b.md", "# Beta\n\nOther text.\n")):
    with open(os.path.join(home, name), "w") as f:
        f.write(text)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True)


def titled(name):
    return visible_windows(f"^{name}$")


primary = subprocess.Popen([binary, os.path.join(home, "a.md")], env=env)
try:
    # The page read the file and named the window after it.
    win_a = wait_for(lambda: titled("a.md"), timeout=90, what="the window to show a.md")[0]

    # A second file: the first window shows a document, so it gets its own.
    second = subprocess.run([binary, os.path.join(home, "b.md")], env=env, timeout=30)
    check(second.returncode == 0, f"second launch exited {second.returncode}")
    win_b = wait_for(lambda: titled("b.md"), timeout=60, what="a window for b.md")[0]
    check(win_b != win_a, "b.md replaced a.md")

    # Type into the first window's document without leaving the block. There
    # is no window manager: move the other window aside, raise and focus.
    xdotool("windowmove", win_b, "1200", "800")
    xdotool("windowraise", win_a)
    xdotool("windowfocus", "--sync", win_a)
    time.sleep(0.5)
    xdotool("mousemove", "--window", win_a, "300", "150")
    xdotool("click", "1")
    time.sleep(1.0)
    xdotool("key", "End")
    xdotool("type", "--delay", "40", " typed")
    # Still in the open block, yet the window already counts as edited (the
    # host marks the title).
    wait_for(lambda: titled("• a.md"), timeout=20, what="the edited mark")

    # Closing asks; the window stays while the question is open.
    subprocess.run([x11_close, win_a], env=env, check=True)
    question = wait_for(lambda: visible_windows("Unsaved changes"), timeout=30, what="the discard question")[0]
    check(win_a in titled("• a.md"), "the window closed before the answer")
    # Escape answers Cancel: the window and its text stay.
    xdotool("windowraise", question)
    xdotool("windowfocus", "--sync", question)
    xdotool("key", "Escape")
    wait_for(lambda: not visible_windows("Unsaved changes"), timeout=20, what="the question to go")
    time.sleep(1.0)
    check(win_a in titled("• a.md"), "Cancel closed the window")
    with open(os.path.join(home, "a.md")) as f:
        check("typed" not in f.read(), "the file was written without Save")

    # Asked again, Discard closes it without saving.
    subprocess.run([x11_close, win_a], env=env, check=True)
    question = wait_for(lambda: visible_windows("Unsaved changes"), timeout=30, what="the second question")[0]
    # Press "Discard", the right-hand button along the question's bottom edge.
    xdotool("windowraise", question)
    w, h = geometry(question)
    xdotool("mousemove", "--window", question, str(w * 3 // 4), str(h - 14))
    xdotool("click", "1")
    wait_for(lambda: not visible_windows("a[.]md$"), timeout=30, what="the discarded window to close")
    with open(os.path.join(home, "a.md")) as f:
        check("typed" not in f.read(), "Discard wrote the file")

    # A clean window closes at once.
    subprocess.run([x11_close, win_b], env=env, check=True)
    wait_for(lambda: not titled("b.md"), timeout=30, what="the clean window to close")
    check(primary.poll() is None, "closing the last window ended the program")

    # Reopen: a new window on the library screen keeps the program's name as title.
    again = subprocess.run([binary], env=env, timeout=30)
    check(again.returncode == 0, f"reopen exited {again.returncode}")
    library = wait_for(lambda: titled("Tolvane"), timeout=60, what="the reopened library window")[0]

    # A file handed over now goes to that library window ("open-path"), not a new one.
    with open(os.path.join(home, "c.md"), "w") as f:
        f.write("# Gamma\n")
    third = subprocess.run([binary, os.path.join(home, "c.md")], env=env, timeout=30)
    check(third.returncode == 0, f"third launch exited {third.returncode}")
    wait_for(lambda: titled("c.md"), timeout=60, what="the library window to show c.md")
    check(titled("c.md") == [library], f"c.md went to another window: {titled('c.md')} vs {library}")
    time.sleep(1.0)
    check(len(visible_windows("[.]md$|^Tolvane$")) == 1, f"extra windows: {visible_windows('.')}")
    print("workspace: ok")
finally:
    primary.terminate()
    try:
        primary.wait(10)
    except subprocess.TimeoutExpired:
        primary.kill()
