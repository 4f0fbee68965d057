"""A window whose page process is killed comes back: the host reloads the
page, which reopens the document with the text typed before the kill, still
inside its open block (proved by saving it), and the window closes normally
afterwards."""
import os
import signal
import subprocess
import sys
import time

from harness import check, menu_action, private_env, stop, visible_windows, wait_for

binary, x11_close = sys.argv[1], sys.argv[2]
home, env = private_env()
doc = os.path.join(home, "a.md")
with open(doc, "w") as f:
    f.write("# Alpha notes\n\nFirst paragraph of the notes.\n")


def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True)


def web_processes(pid):
    out = subprocess.run(["pgrep", "-P", str(pid), "-f", "WebKitWebProcess"], capture_output=True, text=True).stdout
    return sorted(int(p) for p in out.split())


def titled(name):
    return visible_windows(f"^{name}$")


program = subprocess.Popen([binary, doc], env=env)
try:
    win = wait_for(lambda: titled("a.md"), timeout=90, what="the window to show a.md")[0]
    xdotool("windowfocus", "--sync", win)
    time.sleep(0.5)
    xdotool("mousemove", "--window", win, "300", "150")
    xdotool("click", "1")
    time.sleep(1.0)
    xdotool("key", "End")
    xdotool("type", "--delay", "40", " typed")  # still inside the open block
    wait_for(lambda: titled("• a.md"), timeout=20, what="the edited mark")
    time.sleep(2.0)  # the page keeps its record about every second while a block changes

    with open(doc) as f:
        check("typed" not in f.read(), "the text was written without Save")
    before = wait_for(lambda: web_processes(program.pid), what="the page process")
    for pid in before:
        os.kill(pid, signal.SIGKILL)
    # File > Save chosen once, at once, while the page is down or on its way
    # back: the command waits for the reloaded page and its recovered document.
    menu_action(env, "save", settle=0)
    after = wait_for(lambda: [p for p in web_processes(program.pid) if p not in before], timeout=30,
                     what="a new page process")
    check(after, "no page process came back")
    try:
        wait_for(lambda: "typed" in open(doc).read(), timeout=120, what="the recovered text saved by the one Save")
    except AssertionError:
        print("file:", repr(open(doc).read()))
        raise
    wait_for(lambda: titled("a.md"), timeout=20, what="the saved title")

    # The recovered window still closes like any other.
    subprocess.run([x11_close, win], env=env, check=True)
    wait_for(lambda: not titled("a.md"), timeout=30, what="the window to close")
    print("recovery: ok")
finally:
    stop(program)
