"""A few lines of WebDriver over urllib, enough to drive the real program
through WebKitWebDriver (the program allows automation only when the test
sets TOLVANE_AUTOMATION=1)."""
import json
import os
import socket
import subprocess
import time
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Driver:
    def __init__(self, binary, args=(), env=None):
        self.port = free_port()
        environ = dict(os.environ)
        environ["TOLVANE_AUTOMATION"] = "1"
        environ.update(env or {})
        self.proc = subprocess.Popen(
            ["WebKitWebDriver", f"--port={self.port}"], env=environ,
            stdout=subprocess.DEVNULL, stderr=None if os.environ.get("TOLVANE_TEST_VERBOSE") else subprocess.DEVNULL)
        self.base = f"http://127.0.0.1:{self.port}"
        deadline = time.time() + 20
        while True:
            try:
                self._req("GET", "/status")
                break
            except OSError:
                if time.time() > deadline:
                    raise
                time.sleep(0.1)
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "tolvane",
            "webkitgtk:browserOptions": {"binary": binary, "args": list(args)},
        }}}
        self.session = self._req("POST", "/session", caps)["value"]["sessionId"]

    def _req(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=60) as r:
                return json.loads(r.read() or b"null")
        except urllib.error.HTTPError as e:
            # The driver's own account of what failed (a script error, a timeout).
            raise AssertionError(f"{method} {path}: {e.code} {e.read()[:600]!r}") from None

    def cmd(self, method, path, body=None):
        return self._req(method, f"/session/{self.session}{path}", body)["value"]

    def get(self, url):
        return self.cmd("POST", "/url", {"url": url})

    def script(self, source, *args):
        # On a machine kept busy the driver now and then loses a script's
        # answer on its way back; the scripts the tests run may run again.
        for attempt in range(3):
            try:
                return self.cmd("POST", "/execute/sync", {"script": source, "args": list(args)})
            except AssertionError as e:
                if "Could not parse script result" not in str(e) or attempt == 2:
                    raise
                time.sleep(0.5)

    def script_async(self, source, *args):
        return self.cmd("POST", "/execute/async", {"script": source, "args": list(args)})

    def show_window_where(self, script):
        """Switches to the first window whose page answers `script` truthy
        (the automation session starts with a window of its own; a file
        opened at launch goes to another one). False when none does."""
        for handle in self.cmd("GET", "/window/handles"):
            self.cmd("POST", "/window", {"handle": handle})
            if self.script(script):
                return True
        return False

    def close_other_windows(self):
        """Closes every window but the current one (the session's own blank
        window among them), so only the document's processes run."""
        mine = self.cmd("GET", "/window")
        for handle in self.cmd("GET", "/window/handles"):
            if handle != mine:
                self.cmd("POST", "/window", {"handle": handle})
                self.cmd("DELETE", "/window")
        self.cmd("POST", "/window", {"handle": mine})

    def title(self):
        return self.cmd("GET", "/title")

    def close(self):
        try:
            self._req("DELETE", f"/session/{self.session}")
        except Exception:
            pass
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
