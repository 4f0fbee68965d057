"""The program's icon: the desktop install puts it into the user's icon
theme beside the .desktop entry, and every window carries the 32 x 32 icon
compiled into the program."""
import os
import subprocess
import sys

from harness import check, private_env, stop, visible_windows, wait_for

binary = sys.argv[1]
home, env = private_env()
root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
env["TOLVANE_BINARY"] = binary
subprocess.run(["bash", os.path.join(root, "scripts", "install-desktop.sh")], env=env, check=True)
data = env["XDG_DATA_HOME"]
entry = open(os.path.join(data, "applications", "tolvane.desktop")).read()
check("Icon=tolvane" in entry, "the entry names no icon")
for size in ("32x32", "128x128", "256x256"):
    icon = os.path.join(data, "icons", "hicolor", size, "apps", "tolvane.png")
    check(os.path.isfile(icon), f"no {size} icon in the theme")
    out = subprocess.run(["identify", "-format", "%wx%h", icon], capture_output=True, text=True).stdout
    check(out == size, f"the {size} icon is {out}")

program = subprocess.Popen([binary], env=env)
try:
    win = wait_for(lambda: visible_windows(), timeout=90, what="a window")[0]
    prop = subprocess.run(["xprop", "-id", win, "_NET_WM_ICON"], capture_output=True, text=True).stdout
    check("Icon (32 x 32)" in prop, f"the window's icon: {prop[:200]}")
    print("desktop icon: ok")
finally:
    stop(program)
