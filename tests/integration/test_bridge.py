"""The page bridge in the real program, driven through WebKitWebDriver:
calls and their answers, the key check, events, the policy header and the
local-file scheme's scope."""
import os
import struct
import sys
import time
import zlib

from harness import check, private_env, visible_windows, wait_for
from webdriver import Driver

binary = sys.argv[1]
home, env = private_env()


def png():
    raw = b"\x00\xff\x00\x00"
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


inside = os.path.join(home, "pics", "in scope.png")
os.makedirs(os.path.dirname(inside))
with open(inside, "wb") as f:
    f.write(png())
outside_dir = "/var/tmp/tolvane-it-outside"
os.makedirs(outside_dir, exist_ok=True)
outside = os.path.join(outside_dir, "out.png")
with open(outside, "wb") as f:
    f.write(png())
link = os.path.join(home, "pics", "link.png")
os.symlink(outside, link)

CALL = """
const done = arguments[arguments.length - 1];
window.__tolvaneHost.invoke(arguments[0], arguments[1])
  .then(v => done({ok: true, value: v instanceof Uint8Array ? Array.from(v) : v, bytes: v instanceof Uint8Array}),
        e => done({ok: false, error: e, type: typeof e}));
"""

IMAGE = """
const done = arguments[arguments.length - 1];
const img = new Image();
img.onload = () => done("loaded");
img.onerror = () => done("refused");
img.src = window.__tolvaneHost.convertFileSrc(arguments[0]);
"""

d = Driver(binary, env=env)
try:
    d.get("tolvane://localhost/app")
    check(d.cmd("GET", "/url") == "tolvane://localhost/app", "the app page is shown")
    state = d.script("return [typeof window.__tolvaneHost, isSecureContext, location.origin]")
    check(state[0] == "object" and state[1] is True, f"bridge/secure context: {state}")
    # The window has a title bar of its own here: the page is told so and
    # draws no strip of its own to move the window by.
    platform = d.script("return window.__tolvaneHost.platform")
    check(platform == "linux", f"the bridge names the system: {platform!r}")

    def call(name, args=None):
        return d.script_async(CALL, name, args or {})

    check(call("take_pending_path") == {"ok": True, "value": None, "bytes": False}, "take_pending_path")
    r = call("no_such_command")
    check(r == {"ok": False, "error": "Command no_such_command not found", "type": "string"}, f"not found: {r}")
    r = call("set_window_state", {"path": None, "blank": True})
    check(not r["ok"] and r["error"].startswith("invalid args `dirty` for command `set_window_state`"), f"{r}")
    check(call("set_window_state", {"path": None, "dirty": True, "blank": True})["ok"], "set_window_state")
    check(call("shell:window.set_title", {"title": "notes.md"})["ok"], "set_title")
    check(call("shell:window.title")["value"] == "notes.md", "title read back")

    data = os.path.join(home, "bytes.bin")
    with open(data, "wb") as f:
        f.write(bytes([0, 1, 254, 255]))
    r = call("read_bytes", {"path": data})
    check(r == {"ok": True, "value": [0, 1, 254, 255], "bytes": True}, f"read_bytes: {r}")

    # A message without this run's key is refused.
    r = d.script_async("""
      const done = arguments[arguments.length - 1];
      window.webkit.messageHandlers.tolvane.postMessage(JSON.stringify({key: "guess", cmd: "take_pending_path", args: "{}"}))
        .then(v => done("answered " + v), e => done("refused " + (e && e.message || e)));
    """)
    check(r.startswith("refused"), f"wrong key: {r}")

    # Events travel host -> page as values.
    r = d.script_async("""
      const done = arguments[arguments.length - 1];
      const stop = window.__tolvaneHost.listen("ping", p => { stop(); done(p); });
      setTimeout(() => window.__tolvaneHost.emit("ping", {n: 1, s: "a\\"b"}), 100);
    """)
    check(r == {"n": 1, "s": 'a"b'}, f"event payload {r}")

    # The policy header is applied: an inline script without a hash never runs.
    r = d.script_async("""
      const done = arguments[arguments.length - 1];
      const s = document.createElement("script");
      s.textContent = "window.__injected = 1";
      document.head.appendChild(s);
      setTimeout(() => done(window.__injected === undefined), 100);
    """)
    check(r is True, "an inline script without hash ran")

    # Frames never get the bridge.
    r = d.script_async("""
      const done = arguments[arguments.length - 1];
      const f = document.createElement("iframe");
      f.srcdoc = "<p>x</p>";
      f.onload = () => done(typeof f.contentWindow.__tolvaneHost);
      document.body.appendChild(f);
    """)
    check(r == "undefined", f"frame bridge: {r}")

    # Local files: inside the home folder only, on the real path.
    check(d.script_async(IMAGE, inside) == "loaded", "image in scope")
    check(d.script_async(IMAGE, outside) == "refused", "image outside the scope")
    check(d.script_async(IMAGE, link) == "refused", "symlink leading outside")
    check(d.script_async(IMAGE, home + "/pics/../pics/in scope.png") == "refused", "dot-dot path")
    # open_window adds a window; open_tab joins the caller's window as a tab.
    before = len(visible_windows("."))
    check(call("open_window", {"path": None})["ok"], "open_window")
    wait_for(lambda: len(visible_windows(".")) == before + 1, what="the new window")
    r = call("open_tab", {"path": None})
    check(not r["ok"] and "missing required key fresh" in r["error"], f"open_tab without fresh: {r}")
    check(call("open_tab", {"path": None, "fresh": False})["ok"], "open_tab")
    time.sleep(1.0)
    check(len(visible_windows(".")) == before + 1, "open_tab made a separate window")
    print("bridge: ok")
finally:
    d.close()
