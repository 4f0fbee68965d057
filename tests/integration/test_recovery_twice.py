"""The page process killed twice within 30 seconds, with typing before each
kill: the first time the document comes back with its typing; the second
time the window shows the library, and the next open of the document brings
back both rounds of typing, which a save then writes."""
import os
import signal
import subprocess
import sys
import time

from desktop import bring_forward, program_processes
from harness import check, private_env, stop, visible_windows, wait_for, xdotool

binary = sys.argv[1]
home, env = private_env()
doc = os.path.join(home, "a.md")
SAVED = b"# Alpha notes\n\nFirst paragraph of the notes.\n"
with open(doc, "wb") as f:
    f.write(SAVED)


STORAGE = os.path.join(home, ".local", "share", "tolvane", "localstorage")


def kept_for_recovery(text):
    """Whether the page's local storage (where it keeps unsaved text for
    recovery) holds `text` on disk yet, in either of its encodings."""
    wanted = (text.encode(), text.encode("utf-16-le"))
    for name in os.listdir(STORAGE) if os.path.isdir(STORAGE) else []:
        try:
            with open(os.path.join(STORAGE, name), "rb") as f:
                data = f.read()
        except OSError:
            continue
        if any(w in data for w in wanted):
            return True
    return False


def pages():
    return {pid for pid, name in program_processes(binary, home).items() if name != "host"}


def type_and_kill(win, words, kept, before=0.5):
    """Types at the end of the heading, waits until the page has kept `kept`
    for recovery, and kills the page process. Answers the time and the pids."""
    bring_forward(env, win)
    time.sleep(before)
    xdotool(env, "mousemove", "--window", win, "300", "125")  # on the heading's words
    xdotool(env, "click", "1")
    time.sleep(1.0)
    xdotool(env, "key", "End")
    xdotool(env, "type", words)  # still inside the open block
    wait_for(lambda: visible_windows("^• a[.]md$"), timeout=30, what="the edited mark")
    wait_for(lambda: kept_for_recovery(kept), timeout=30, what=f"{kept!r} kept for recovery")
    killed = pages()
    for pid in killed:
        os.kill(pid, signal.SIGKILL)
    return time.monotonic(), killed


program = subprocess.Popen([binary, doc], env=env)
try:
    win = wait_for(lambda: visible_windows("^a[.]md$"), timeout=90, what="the window to show a.md")[0]
    first, killed = type_and_kill(win, " first-round", "notes first-round")
    wait_for(lambda: pages() - killed, timeout=30, what="a new page process")
    # Back with its unsaved typing, so marked as edited again.
    wait_for(lambda: visible_windows("^• a[.]md$"), timeout=60, what="the document back after the first kill")

    second, killed = type_and_kill(win, " second-round", "notes first-round second-round",
                                   # The reloaded page loads its block editors again after
                                   # showing the document; a click before that opens nothing.
                                   before=6.0)
    check(second - first < 30, f"the second kill came {second - first:.1f} s after the first, not within 30 s")
    wait_for(lambda: pages() - killed, timeout=30, what="a new page process")
    wait_for(lambda: visible_windows("^Tolvane$"), timeout=60, what="the library after the second kill")
    check(open(doc, "rb").read() == SAVED, "nothing was written without Save")

    # The next open of the document: handed to the running program, which
    # gives it to the window showing the library.
    subprocess.run([binary, doc], env=env, timeout=60, check=True)
    wait_for(lambda: visible_windows("^• a[.]md$"), timeout=60, what="the document back with its kept typing")
    bring_forward(env, win)
    time.sleep(0.5)
    xdotool(env, "key", "ctrl+s")
    wait_for(lambda: visible_windows("^a[.]md$"), timeout=30, what="the saved title")
    saved = open(doc, "rb").read().split(b"\n")
    before = SAVED.split(b"\n")
    changed = [(a, b) for a, b in zip(before, saved) if a != b]
    check(len(saved) == len(before) and len(changed) == 1 and changed[0][1] == changed[0][0] + b" first-round second-round",
          f"both rounds of typing saved on the line typed into, every other line as it was: {saved}")
    print("recovery twice: ok")
finally:
    stop(program)
