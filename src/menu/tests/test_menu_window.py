"""The menu bar in the real program under Xvfb: keys reach the focused
window only, a key the page handles never also fires the menu, check marks
follow the page's reports, the host's own and system items act, and Quit
lets the pages get ready and then ends the program.

usage: test_menu_window.py TOLVANE_BINARY INTEGRATION_DIR
"""
import re
import subprocess
import sys
import time

sys.path.insert(0, sys.argv[2])
from webdriver import Driver  # noqa: E402

APP_PATH = "/io/tolvane/Tolvane"
MENUS_FILE = __file__.rsplit("/src/", 1)[0] + "/web/menus/menu-spec.ts"
CHECK_IDS = [line.split("|")[0].strip() for line in open(MENUS_FILE, encoding="utf8")
             if line.rstrip().endswith("| check")]
failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        failures.append(what)


def run(*args):
    return subprocess.run(list(args), capture_output=True, text=True)


def xwin(title, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        ids = run("xdotool", "search", "--name", "^" + re.escape(title) + "$").stdout.split()
        if ids:
            return ids[-1]
        time.sleep(0.1)
    return None


def app_bus_name():
    names = run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.ListNames").stdout
    for name in re.findall(r"'(:[0-9.]+)'", names):
        if run("gdbus", "call", "--session", "--dest", name, "--object-path", APP_PATH, "--method",
               "org.gtk.Actions.Describe", "cmd-toolbar").returncode == 0:
            return name
    return None


def tick(bus, action):
    out = run("gdbus", "call", "--session", "--dest", bus, "--object-path", APP_PATH, "--method",
              "org.gtk.Actions.Describe", action).stdout
    return "<true>" in out


def action_states(bus):
    """The boolean state of every stateful action, in one call."""
    out = run("gdbus", "call", "--session", "--dest", bus, "--object-path", APP_PATH, "--method",
              "org.gtk.Actions.DescribeAll").stdout
    return {name: state == "true"
            for name, state in re.findall(r"'([\w.-]+)': \((?:true|false), '[^']*', \[<(true|false)>\]\)", out)}


def action_enabled(bus):
    """Whether each action is enabled, in one call."""
    out = run("gdbus", "call", "--session", "--dest", bus, "--object-path", APP_PATH, "--method",
              "org.gtk.Actions.DescribeAll").stdout
    return {name: enabled == "true" for name, enabled in re.findall(r"'([\w.-]+)': \((true|false), ", out)}


def activate(bus, action):
    return run("gdbus", "call", "--session", "--dest", bus, "--object-path", APP_PATH, "--method",
               "org.gtk.Actions.Activate", action, "[]", "{}").returncode == 0


def wait_for(pred, timeout=5.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if pred():
            return True
        time.sleep(0.1)
    return pred()


PAGE_SETUP = """
const [title, done] = arguments;
window.__menu = []; window.__keys = []; window.__quit = 0;
window.__tolvaneHost.listen("menu", (id) => window.__menu.push(id));
window.__tolvaneHost.listen("before-quit", () => { window.__quit++; });
// An editor that owns Ctrl+B, as the block editors do.
window.addEventListener("keydown", (e) => {
  if (e.ctrlKey && e.key === "b") { e.preventDefault(); window.__keys.push("b"); }
}, true);
// The shortcuts themselves are under test first: keep every item enabled,
// whatever the page reports about what it can act on, until the test stops it.
window.__enableAll = setInterval(() => window.__tolvaneHost.emit("menu-state", "window=" + title), 20);
window.__tolvaneHost.invoke("shell:window.set_title", {title})
  .then(() => window.__tolvaneHost.invoke("shell:window.label", {}))
  .then(done);
"""


def main():
    binary = sys.argv[1]
    d = Driver(binary)
    ended = False
    try:
        time.sleep(1.5)
        handles = d.cmd("GET", "/window/handles")
        check(len(handles) >= 2, "two document windows")
        labels, wins = {}, {}
        for i, h in enumerate(handles[:2]):
            d.cmd("POST", "/window", {"handle": h})
            name = f"menu-test-{i}"
            labels[h] = d.script_async(PAGE_SETUP, name)
            # The page sets its own title while it starts; name the window until it sticks.
            for _ in range(20):
                wins[h] = xwin(name, timeout=0.3)
                if wins[h]:
                    break
                d.script("window.__tolvaneHost.invoke('shell:window.set_title', {title: arguments[0]})", name)
        a, b = handles[0], handles[1]
        check(all(wins.values()), "both windows found by title")

        def menu_log(h):
            d.cmd("POST", "/window", {"handle": h})
            return d.script("return window.__menu.slice()")

        # Ctrl+S goes to the focused window only.
        run("xdotool", "windowfocus", "--sync", wins[b])
        time.sleep(0.3)
        run("xdotool", "key", "ctrl+s")
        check(wait_for(lambda: menu_log(b) == ["save"]), "Ctrl+S reaches the focused window")
        check(menu_log(a) == [], "Ctrl+S never reaches the window in the background")

        # Linux forms of the shortcuts, punctuation and shifted digits included.
        keys = [("ctrl+shift+equal", "zoom-in"), ("ctrl+shift+0", "zoom-reset"), ("ctrl+shift+minus", "zoom-out"),
                ("ctrl+alt+1", "outline"), ("ctrl+1", "heading-1"), ("ctrl+grave", "code"),
                ("ctrl+backslash", "clear-format"), ("ctrl+comma", "preferences"), ("F8", "focus-mode"),
                ("ctrl+shift+e", "export-pdf"), ("ctrl+p", "print"), ("ctrl+shift+grave", "strike"),
                ("ctrl+alt+slash", "comment"), ("ctrl+shift+x", "task-toggle")]
        for combo, _ in keys:
            run("xdotool", "key", combo)
            time.sleep(0.15)
        want = ["save"] + [cmd for _, cmd in keys]
        check(wait_for(lambda: menu_log(b) == want), "each Linux shortcut fires its own command")
        for h in (a, b):
            d.cmd("POST", "/window", {"handle": h})
            d.script("clearInterval(window.__enableAll)")
        if menu_log(b) != want:
            print("     got", menu_log(b))
        d.cmd("POST", "/window", {"handle": b})
        d.script("window.__menu.length = 0; window.__menu.push('save')")

        # A key the page handles never also fires the menu's accelerator.
        run("xdotool", "key", "ctrl+b")
        time.sleep(0.5)
        d.cmd("POST", "/window", {"handle": b})
        check(d.script("return window.__keys.slice()") == ["b"], "the page saw Ctrl+B")
        check("bold" not in menu_log(b), "Ctrl+B handled by the page did not fire Bold")

        # Check marks follow the page's reports; the page cannot speak for another window.
        bus = app_bus_name()
        check(bus is not None, "the application's actions are on the session bus")
        # The focused page reports what it cannot act on: those items show disabled.
        run("xdotool", "windowfocus", "--sync", wins[a])
        run("xdotool", "windowfocus", "--sync", wins[b])
        # The report follows the focus change through the page; give a busy machine time.
        check(wait_for(lambda: action_enabled(bus).get("cmd-export-epub") is False, timeout=30),
              "an item nothing acts on shows disabled")
        enabled = action_enabled(bus)
        check(enabled.get("cmd-save") and enabled.get("cmd-toggle-source") and enabled.get("cmd-new-window"),
              "items the page or the host acts on stay enabled")
        # Before any report nothing is ticked; the pages report as they start,
        # so by now only marks a page reports may show, and one theme.
        states = action_states(bus)
        check(len(CHECK_IDS) == 27 and all("cmd-" + c in states for c in CHECK_IDS),
              "every check item is a boolean-state action")
        ticked = [c for c in CHECK_IDS if states.get("cmd-" + c)]
        reportable = {"toggle-source", "focus-mode", "typewriter-mode", "toolbar"}
        check(all(c.startswith("theme-") or c in reportable for c in ticked)
              and sum(c.startswith("theme-") for c in ticked) <= 1,
              f"no check item is ticked that no page reported ({ticked})")
        d.cmd("POST", "/window", {"handle": b})
        d.script("window.__tolvaneHost.emit('menu-state', 'window=main&on=toolbar&on=theme-night&on=always-on-top')")
        check(wait_for(lambda: tick(bus, "cmd-toolbar") and tick(bus, "cmd-theme-night")),
              "menu-state ticks the listed items")
        check(not tick(bus, "cmd-always-on-top"), "always-on-top follows the sending window, not the list")
        d.script("window.__tolvaneHost.emit('menu-state', 'window=main&on=theme-default')")
        check(wait_for(lambda: not tick(bus, "cmd-toolbar") and tick(bus, "cmd-theme-default")),
              "the next report clears what it does not list")

        # The host's own items and the system items, as a click on them runs them.
        run("xdotool", "windowfocus", "--sync", wins[b])
        time.sleep(0.2)
        activate(bus, "cmd-always-on-top")
        check(wait_for(lambda: tick(bus, "cmd-always-on-top")), "Always on Top ticks for the focused window")
        d.cmd("POST", "/window", {"handle": b})
        d.script("window.__tolvaneHost.emit('menu-state', 'window=main&on=toolbar')")
        time.sleep(0.5)
        check(tick(bus, "cmd-always-on-top"), "the tick stays while the reporting window is on top")
        activate(bus, "cmd-always-on-top")
        check(wait_for(lambda: not tick(bus, "cmd-always-on-top")), "a second Always on Top clears it")
        d.script("document.body.append('selectable text'); window.getSelection().removeAllRanges();")
        activate(bus, "sys-select-all")
        check(wait_for(lambda: "selectable text" in d.script("return String(window.getSelection())")),
              "Select All acts on the focused page")
        before = len(run("xdotool", "search", "--onlyvisible", "--name", "^Tolvane$").stdout.split())
        activate(bus, "cmd-new-window")
        check(wait_for(lambda: len(run("xdotool", "search", "--onlyvisible", "--name", "^Tolvane$").stdout.split())
                       > before), "New Window opens a window")
        check(menu_log(a) == [] and "new-window" not in menu_log(b), "host items never reach a page")

        # Quit: every page hears before-quit; with nothing unsaved and the
        # pages answering, the program ends before the bound.
        d.script("window.__tolvaneHost.invoke('set_window_state', {path: null, dirty: false, blank: true})")
        for h in handles[:2]:
            d.cmd("POST", "/window", {"handle": h})
            d.script("window.__tolvaneHost.listen('before-quit', () => window.__tolvaneHost.emit('quit-ready', null))")
        run("xdotool", "windowfocus", "--sync", wins[b])
        started = time.time()
        run("xdotool", "key", "ctrl+q")
        gone = wait_for(lambda: xwin("menu-test-0", timeout=0.2) is None, timeout=6)
        check(gone or d.script("return window.__quit") == 1, "the page is asked to get ready for Quit")
        ended = gone
        check(gone, "Quit without unsaved changes ends the program")
        check(time.time() - started < 1.9, "ready pages let Quit go on before the bound")
    finally:
        if ended:
            # The program is gone; ending the session would wait for it.
            d.proc.terminate()
            d.proc.wait(10)
        else:
            d.close()
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)


main()
