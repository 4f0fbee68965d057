"""Find figures of the real program (WebKitGTK) on long prose drafts of 1, 2
and 10 MB (the same text as web/bench/find.bench.mjs): the time from the
first key of a query ("t", typed into the find bar with X key events) to the
whole count shown (its last change), and from the key right after it ("h")
to the next painted frame, each as a ratio to a 20 KB draft in the same run.
A page that never answers within the limit, or whose process ends, is
reported as such. Prints figures; never fails on timing.

    xvfb-run -a -s '-screen 0 1600x1200x24' dbus-run-session -- python3 tests/bench/find.py build/tolvane
"""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "integration"))
from harness import private_env, wait_for  # noqa: E402
from webdriver import Driver  # noqa: E402

binary = sys.argv[1]
limit = float(os.environ.get("LIMIT_S", "120"))
sizes_mb = [float(s) for s in os.environ.get("SIZES_MB", "1,2,10").split(",") if s]

WORDS = "the quick brown fox jumps over a lazy dog while rain falls softly on tin roofs near old stone walls".split(" ")


def prose_of(size):
    out, total, i = [], 0, 0
    while total < size:
        if i % 12 == 0:
            line = f"## Part {i // 12}"
        else:
            line = " ".join(f"**{WORDS[(i + w) % len(WORDS)]}**" if w == 7 else WORDS[(i * 7 + w) % len(WORDS)]
                            for w in range(60)) + "."
        out += [line, ""]
        total += len(line) + 2
        i += 1
    return "\n".join(out)


SETTLED = """
const article = document.querySelector('.tq-canvas article');
return !!article && !article.hasAttribute('aria-busy') && !document.querySelector('.tq-canvas [data-pending]')
  && !!article.querySelector('.tq-block');
"""

# The first count's time and the next key's time to its frame, from the keys' own event times.
PROBES = """
const w = window;
w.__find = { keys: [], frames: [], count: null, inputs: 0 };
document.addEventListener('keydown', (e) => w.__find.keys.push(e.timeStamp), true);
document.addEventListener('input', () => {
  const n = w.__find.inputs++;
  requestAnimationFrame(() => setTimeout(() => (w.__find.frames[n] = performance.now())));
}, true);
let was = '';
new MutationObserver(() => {
  const text = document.querySelector('.tq-find-count')?.textContent ?? '';
  if (text !== was && /\\bof\\b|No matches/.test(text)) w.__find.count = performance.now();
  was = text;
}).observe(document.body, { subtree: true, childList: true, characterData: true });
window.__tolvaneHostDeliver('menu', JSON.stringify('find'));
return 1;
"""


def answer(d, script):
    """The page's answer, or None while it is too busy (or gone)."""
    try:
        return d.script(script)
    except OSError:
        return None


def once(path, env):
    """(first count ms, next key ms), or strings saying why there are none."""
    d = Driver(binary, env=env)
    try:
        wait_for(lambda: answer(d, "return !!window.__tolvaneHost && document.body.innerText.includes('Open a Markdown file')"),
                 timeout=120, what="the start page")
        d.script("window.__tolvaneHostDeliver('open-path', JSON.stringify(arguments[0])); return 1", path)
        wait_for(lambda: answer(d, SETTLED), timeout=900, what="the draft drawn")
        d.script(PROBES)
        wait_for(lambda: answer(d, "return document.activeElement?.closest('.tq-find') ? 1 : 0"), what="the find bar")
        windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=env,
                                 capture_output=True, text=True).stdout.split()
        if windows:
            subprocess.run(["xdotool", "windowfocus", "--sync", windows[-1]], env=env, capture_output=True)
        subprocess.run(["xdotool", "key", "t"], env=env)
        subprocess.run(["xdotool", "key", "h"], env=env)
        # Settled: the count has not changed for two seconds.
        done = ("const f = window.__find; if (!f) return 'gone';"
                " return f.count !== null && f.frames[1] !== undefined && performance.now() - f.count > 2000 ? f : null")
        deadline = time.time() + limit
        while time.time() < deadline:
            f = answer(d, done)
            if f == "gone":
                return "page reloaded", "page reloaded"
            if f:
                return f["count"] - f["keys"][0], f["frames"][1] - f["keys"][1]
            time.sleep(0.25)
        return "over", "over"
    finally:
        d.close()


def main():
    home, env = private_env()
    small = os.path.join(home, "prose-20k.md")
    with open(small, "w") as f:
        f.write(prose_of(20_000))
    base = [once(small, env) for _ in range(3)]
    base_count = statistics.median(b[0] for b in base)
    base_next = statistics.median(b[1] for b in base)
    print("find on a long draft in WebKitGTK, from the key to the whole count and from the next key to its frame:")
    print(f"     20 KB: first count {base_count:.0f} ms, next key {base_next:.0f} ms (reference)", flush=True)

    def show(v, ref):
        return f"{v:.0f} ms ({v / ref:.1f}x)" if isinstance(v, (int, float)) else f"{v} (limit {limit:.0f} s)"

    for mb in sizes_mb:
        path = os.path.join(home, f"prose-{mb:g}mb.md")
        with open(path, "w") as f:
            f.write(prose_of(int(mb * 1_000_000)))
        count, nxt = once(path, env)
        print(f"  {mb:>5g} MB: first count {show(count, base_count)}, next key {show(nxt, base_next)}", flush=True)


main()
