"""What the desktop tests share beyond the harness: the program's processes
and the CPU they use, real X clicks on page elements, and a page-side count
of the key presses that reach the document."""
import os
import subprocess
import sys
import time

from harness import check, geometry, wait_for, xdotool

TICKS = os.sysconf("SC_CLK_TCK")


def _stat(pid):
    with open(f"/proc/{pid}/stat") as f:
        text = f.read()
    # The name may hold spaces; the fields after it are plain.
    return text[text.rindex(")") + 2:].split()


def _children(pid):
    out = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if int(_stat(entry)[1]) == pid:
                    out.append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    return out


def _name(pid):
    with open(f"/proc/{pid}/comm") as f:
        return f.read().strip()


def program_processes(binary, home):
    """The host started from `binary` with this test's HOME, and its web
    processes: {pid: name}."""
    real = os.path.realpath(binary)
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.path.realpath(f"/proc/{entry}/exe") != real:
                continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                if f"HOME={home}".encode() not in f.read().split(b"\0"):
                    continue
        except OSError:
            continue
        host = int(entry)
        found = {host: "host"}
        for child in _children(host):
            try:
                if _name(child).startswith("WebKitWebProces"):
                    found[child] = "WebKitWebProcess"
            except OSError:
                pass
        return found
    raise AssertionError("the program's process was not found")


def cpu_seconds(pid):
    fields = _stat(pid)
    return (int(fields[11]) + int(fields[12])) / TICKS


def cpu_shares(pids, seconds=4.0):
    """Each process's share of one core over `seconds`."""
    before = {pid: cpu_seconds(pid) for pid in pids}
    start = time.monotonic()
    time.sleep(seconds)
    spent = time.monotonic() - start
    return {pid: (cpu_seconds(pid) - before[pid]) / spent for pid in pids}


def assert_idle(binary, home, what, limit=0.05, grace=2.0, tries=4):
    """Each process under `limit` of a core over 4 seconds, measured once the
    `grace` allowed for finishing the last change has passed. On a loaded
    machine the last change may take longer to finish, so a few windows in a
    row are measured; work that never ends (a loop) fails every one."""
    procs = program_processes(binary, home)
    time.sleep(grace)
    seen = []
    for _ in range(tries):
        shares = cpu_shares(list(procs))
        figures = ", ".join(f"{procs[pid]} {pid} {share:.1%}" for pid, share in shares.items())
        print(f"CPU {what}: {figures}")
        if all(s < limit for s in shares.values()):
            return shares
        seen.append(figures)
    raise AssertionError(f"busy {what}: " + " | ".join(seen))


def bring_forward(env, win):
    """Raises the window above the others (the automation session's own
    window sits at the same place) and gives it the keyboard."""
    xdotool(env, "windowraise", win)
    xdotool(env, "windowfocus", "--sync", win)


def wait_settled(binary, home, what, limit=0.05, timeout=60):
    """Waits until the program's processes have finished the work of opening
    (each under `limit` of a core over a second)."""
    procs = program_processes(binary, home)
    wait_for(lambda: all(v < limit for v in cpu_shares(list(procs), 1.0).values()), timeout=timeout,
             what=f"the program to settle {what}")


def page_offset(driver, win, env):
    """Where the page's top left corner is inside the window (the menu bar
    sits above the page)."""
    w, h = geometry(win)
    inner_w, inner_h = driver.script("return [window.innerWidth, window.innerHeight]")
    return w - inner_w, h - inner_h


def click_at(env, win, x, y):
    """A real X pointer click at window coordinates."""
    xdotool(env, "mousemove", "--window", win, str(int(x)), str(int(y)))
    xdotool(env, "click", "1")


def click_element(driver, env, win, selector, where="start"):
    """Clicks a page element with the real pointer: near its first text's
    start ("start"), or at its middle ("middle"). Answers the point."""
    box = driver.script("""
      const el = document.querySelector(arguments[0]);
      if (!el) return null;
      el.scrollIntoView({block: 'center'});
      const r = el.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    """, selector)
    if not box:
        raise AssertionError(f"no element {selector}")
    left, top, width, height = box
    dx, dy = page_offset(driver, win, env)
    x = left + (4 if where == "start" else width / 2)
    y = top + min(height / 2, 10) if where == "start" else top + height / 2
    click_at(env, win, dx + x, dy + y)
    return dx + x, dy + y


KEY_COUNTER = """
  if (!window.__keysSeen) {
    window.__keysSeen = [];
    addEventListener('keydown', (e) => window.__keysSeen.push(e.key), true);
  }
  return true;
"""


def count_keys(driver):
    """From now on the page notes every key press that reaches it."""
    driver.script(KEY_COUNTER)


def keys_seen(driver):
    return driver.script("return window.__keysSeen || []")


def wait_keys_seen(driver, expected, timeout=20):
    wait_for(lambda: keys_seen(driver)[-len(expected):] == expected, timeout=timeout,
             what=f"the page to see the keys {expected}")


END_OF_TEXT = """
  const block = document.querySelector(arguments[0]);
  if (!block) return null;
  block.scrollIntoView({block: 'center'});
  const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT, {
    acceptNode: (n) => n.textContent.trim() ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP});
  let last = null;
  while (walker.nextNode()) last = walker.currentNode;
  if (!last) return null;
  const range = document.createRange();
  const end = last.textContent.trimEnd().length;
  range.setStart(last, end - 1);
  range.setEnd(last, end);
  const r = range.getClientRects()[0];
  return [r.right, r.top + r.height / 2];
"""


def click_end_of_text(driver, env, win, selector):
    """A real click just right of a block's last character: the caret lands
    at the end of its text."""
    point = driver.script(END_OF_TEXT, selector)
    if not point:
        raise AssertionError(f"no text in {selector}")
    dx, dy = page_offset(driver, win, env)
    click_at(env, win, dx + point[0] + 2, dy + point[1])


# The system's Python holds the GObject bindings (python3-gi).
SYSTEM_PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable


def start_listener(env, seconds=600):
    """An assistive client listening to every event for `seconds`, as on a
    desktop with a screen reader running; answers once it is registered."""
    listener = subprocess.Popen([SYSTEM_PYTHON, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                             "atspi_listen.py"), str(seconds)],
                                env=env, stdout=subprocess.PIPE, text=True)
    ready = listener.stdout.readline()
    check(ready.startswith("ready"), f"the accessibility client started: {ready!r}")
    return listener, ready.strip()


def stop_listener(listener):
    if listener:
        listener.terminate()
        try:
            listener.wait(5)
        except subprocess.TimeoutExpired:
            listener.kill()
