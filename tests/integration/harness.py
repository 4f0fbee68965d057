"""Shared helpers of the integration tests: a private home, X window queries
through xdotool/xprop, and waiting."""
import os
import re
import subprocess
import tempfile
import time


def private_env():
    home = tempfile.mkdtemp(prefix="tolvane-it-")
    env = dict(os.environ)
    env.update({
        "HOME": home,
        "XDG_DATA_HOME": os.path.join(home, ".local/share"),
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "GTK_A11Y": "none",
        "NO_AT_BRIDGE": "1",
    })
    return home, env


def wait_for(predicate, timeout=60.0, what="condition"):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError(f"timed out waiting for {what}")


def visible_windows(name="^Tolvane$"):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                       capture_output=True, text=True)
    return [w for w in r.stdout.split() if w]


def geometry(wid):
    out = subprocess.run(["xdotool", "getwindowgeometry", wid], capture_output=True, text=True).stdout
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("Geometry:"):
            w, h = line.split()[1].split("x")
            return int(w), int(h)
    raise AssertionError(f"no geometry for {wid}: {out}")


def window_name(wid):
    return subprocess.run(["xdotool", "getwindowname", wid], capture_output=True, text=True).stdout.strip()


def size_hints(wid):
    return subprocess.run(["xprop", "-id", wid, "WM_NORMAL_HINTS"], capture_output=True, text=True).stdout


def stop(process):
    """Ends a program the test started, at last by force."""
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def painted_colours(wid):
    """Distinct colours in a capture of the window: a page that painted
    nothing shows one or two."""
    shot = subprocess.run(["import", "-window", wid, "png:-"], capture_output=True).stdout
    if not shot:
        return 0
    out = subprocess.run(["identify", "-format", "%k", "png:-"], input=shot, capture_output=True).stdout
    try:
        return int(out.strip() or b"0")
    except ValueError:
        return 0


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True)


def clipboard(env, target=None):
    """The X clipboard's content (or its flavours, with target TARGETS), read by xclip."""
    args = ["xclip", "-o", "-selection", "clipboard"] + (["-t", target] if target else [])
    return subprocess.run(args, env=env, capture_output=True, text=True, timeout=10).stdout


def menu_action(env, action, settle=0.6):
    """Activates a menu item's application action over the session bus, as a click on the item does."""
    # Keys typed just before travel through X while the action travels over
    # the session bus: let the page take every key first.
    time.sleep(1.0)
    r = subprocess.run(
        ["gdbus", "call", "--session", "--dest", "io.tolvane.Tolvane", "--object-path", "/io/tolvane/Tolvane",
         "--method", "org.gtk.Actions.Activate", "cmd-" + action, "[]", "{}"],
        env=env, capture_output=True, text=True, timeout=20)
    check(r.returncode == 0, f"menu action {action} failed: {r.stderr}")
    time.sleep(settle)


def menu_labels(env):
    """Every label of the exported menu bar (the Open Recent items among them)."""
    r = subprocess.run(
        ["gdbus", "call", "--session", "--dest", "io.tolvane.Tolvane", "--object-path",
         "/io/tolvane/Tolvane/menus/menubar", "--method", "org.gtk.Menus.Start",
         "[" + ",".join(str(i) for i in range(64)) + "]"],
        env=env, capture_output=True, text=True, timeout=20)
    return re.findall(r"'label': <'([^']*)'>", r.stdout)


def focus_and_click_middle(env, pattern, what):
    """Waits for the window named by `pattern`, focuses it and clicks its middle
    (below a short document: an empty paragraph opens there). Answers the window."""
    win = wait_for(lambda: visible_windows(pattern), timeout=90, what=what)[0]
    xdotool(env, "windowraise", win)
    xdotool(env, "windowfocus", "--sync", win)
    time.sleep(1.0)
    w, h = geometry(win)
    xdotool(env, "mousemove", "--window", win, str(w // 2), str(h // 2))
    xdotool(env, "click", "1")
    time.sleep(0.8)
    return win
