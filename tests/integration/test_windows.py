"""The real program under Xvfb: the first window, a second launch reaching
the running instance, the last window closed, and reopen."""
import os
import subprocess
import sys
import time

from harness import check, geometry, painted_colours, private_env, size_hints, visible_windows, wait_for, window_name

binary, x11_close = sys.argv[1], sys.argv[2]
desktop_file = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", "tolvane.desktop")
home, env = private_env()


def program_windows():
    # Any title: a window showing a file soon takes the file's name.
    return visible_windows(".")


for name in ("a.md", "b.md"):
    with open(os.path.join(home, name), "w") as f:
        f.write("# " + name + "\n")

primary = subprocess.Popen([binary, os.path.join(home, "a.md")], env=env)
try:
    windows = wait_for(lambda: visible_windows(), what="the first window")
    check(len(windows) == 1, f"one window expected, got {windows}")
    main = windows[0]
    check(window_name(main) == "Tolvane", f"title {window_name(main)!r}")
    check(geometry(main) == (1080, 760), f"size {geometry(main)}")
    hints = size_hints(main)
    check("minimum size: 520 by 420" in hints, f"minimum size missing: {hints}")
    # The embedded page really paints (a broken renderer leaves it blank).
    wait_for(lambda: painted_colours(main) > 16, timeout=60, what="the page to paint")

    # A second launch hands its file to the running instance and ends.
    second = subprocess.run([binary, os.path.join(home, "b.md")], env=env, timeout=30)
    check(second.returncode == 0, f"second launch exited {second.returncode}")
    check(primary.poll() is None, "the running instance ended")
    # `main` still has a.md waiting, so b.md opens a window of its own.
    wait_for(lambda: len(program_windows()) == 2, what="a second window for the second file")

    # Closing every window leaves the program running.
    for wid in program_windows():
        subprocess.run([x11_close, wid], env=env, check=True)
    wait_for(lambda: not program_windows(), what="the windows to close")
    check(primary.poll() is None, "closing the last window ended the program")

    # Reopen with no visible window creates one.
    again = subprocess.run([binary], env=env, timeout=30)
    check(again.returncode == 0, f"reopen launch exited {again.returncode}")
    wait_for(lambda: len(program_windows()) == 1, what="the reopened window")
    check(primary.poll() is None, "the program ended after reopen")

    # With a window visible, a launch without files creates none.
    subprocess.run([binary], env=env, timeout=30)
    time.sleep(1.5)
    check(len(program_windows()) == 1, f"a visible window exists, yet got {program_windows()}")

    # The desktop file hands a file opened with `gio open` to the running program.
    apps = os.path.join(env["XDG_DATA_HOME"], "applications")
    os.makedirs(apps, exist_ok=True)
    with open(desktop_file) as f:
        entry = f.read().replace("Exec=tolvane %U", f'Exec="{binary}" %U')
    with open(os.path.join(apps, "tolvane.desktop"), "w") as f:
        f.write(entry)
    os.makedirs(env["XDG_CONFIG_HOME"], exist_ok=True)
    with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\ntext/markdown=tolvane.desktop\n")
    for name in ("c.md", "d.md"):
        with open(os.path.join(home, name), "w") as f:
            f.write("# " + name + "\n")
    opened = subprocess.run(["gio", "open", os.path.join(home, "c.md"), os.path.join(home, "d.md")],
                            env=env, timeout=30)
    check(opened.returncode == 0, f"gio open exited {opened.returncode}")
    # The waiting window takes the first file; the second needs a new window.
    wait_for(lambda: len(program_windows()) == 2, what="gio open to reach the running program")
    print("windows: ok")
finally:
    primary.terminate()
    try:
        primary.wait(10)
    except subprocess.TimeoutExpired:
        primary.kill()
