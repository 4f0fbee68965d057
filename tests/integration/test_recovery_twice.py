"""The page process killed twice within 30 seconds, with typing before each
kill: the first time the document comes back with its typing, and a click
and keys typed the moment it is back (while the reloaded page still loads
its block editors) land in it; the second time the window shows the library,
and the next open of the document brings back both rounds of typing, which
a save then writes."""
import os
import queue
import signal
import subprocess
import sys
import threading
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


class TitleWatch:
    """Every title the window takes, in order, as X reports each change:
    the title a page left before it died stays up until the new page
    reports, so only a change shows that the new page has put its document up."""

    def __init__(self, win):
        self.titles = queue.Queue()
        self.spy = subprocess.Popen(["xprop", "-spy", "-id", win, "_NET_WM_NAME"], env=env,
                                    stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self._read, daemon=True).start()
        self.wait(None, timeout=10, what="the window's title as it stands")

    def _read(self):
        for line in self.spy.stdout:
            if "=" in line:
                self.titles.put(line.split("=", 1)[1].strip().strip('"'))

    def wait(self, wanted, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            try:
                title = self.titles.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise AssertionError(f"timed out waiting for {what}")
            if wanted is None or title == wanted:
                return

    def close(self):
        self.spy.kill()
        self.spy.wait()


def pages():
    return {pid for pid, name in program_processes(binary, home).items() if name != "host"}


def type_and_kill(win, words, kept):
    """Types at the end of the heading right after clicking it, waits until
    the page has kept `kept` for recovery, and kills the page process.
    Answers the time and the pids."""
    bring_forward(env, win)
    xdotool(env, "mousemove", "--window", win, "300", "125")  # on the heading's words
    xdotool(env, "click", "1")
    xdotool(env, "key", "End")
    xdotool(env, "type", words)  # still inside the open block
    wait_for(lambda: visible_windows("^• a[.]md$"), timeout=30, what="the edited mark")
    wait_for(lambda: kept_for_recovery(kept), timeout=30, what=f"{kept!r} kept for recovery")
    titles = TitleWatch(win)
    killed = pages()
    for pid in killed:
        os.kill(pid, signal.SIGKILL)
    return time.monotonic(), killed, titles


program = subprocess.Popen([binary, doc], env=env)
try:
    win = wait_for(lambda: visible_windows("^a[.]md$"), timeout=90, what="the window to show a.md")[0]
    first, killed, titles = type_and_kill(win, " first-round", "notes first-round")
    wait_for(lambda: pages() - killed, timeout=30, what="a new page process")
    # Back with its unsaved typing, so marked as edited again: the new page's
    # own report, not the title the killed one left.
    titles.wait("• a.md", timeout=60, what="the document back after the first kill")
    titles.close()

    second, killed, titles = type_and_kill(win, " second-round", "notes first-round second-round")
    titles.close()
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
    saved = open(doc, "rb").read()
    check(saved == SAVED.replace(b"notes\n", b"notes first-round second-round\n", 1),
          f"both rounds of typing saved at the end of the heading, every other byte as it was: {saved!r}")
    print("recovery twice: ok")
finally:
    stop(program)
