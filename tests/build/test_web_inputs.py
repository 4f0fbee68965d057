"""The web export's input hash: it changes with what the export is made from
(sources, configuration, lock file, new files) and not with tests, benchmarks
or ignored build output, so the run command rebuilds exactly when it must."""
import os
import shutil
import subprocess
import sys
import tempfile

script = sys.argv[1]


def run(*args, cwd):
    return subprocess.run(args, cwd=cwd, check=True, capture_output=True, text=True).stdout.strip()


with tempfile.TemporaryDirectory() as root:
    os.makedirs(os.path.join(root, "scripts"))
    shutil.copy(script, os.path.join(root, "scripts", "web-inputs.sh"))
    files = {
        "web/app/page.tsx": "export default 1;\n",
        "web/package-lock.json": "{}\n",
        "web/e2e/a.spec.ts": "test\n",
        "web/bench/a.bench.mjs": "bench\n",
        "web/core/__tests__/a.test.ts": "t\n",
        "web/.gitignore": "node_modules/\nout/\n.next/\n",
    }
    for name, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
        with open(os.path.join(root, name), "w") as f:
            f.write(text)
    run("git", "init", "-q", cwd=root)
    run("git", "add", ".", cwd=root)

    def digest():
        return run("bash", "scripts/web-inputs.sh", cwd=root)

    def write(name, text):
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    base = digest()
    assert base == digest(), "the hash of an unchanged tree is stable"
    failures = []
    # (what changes, the file, its new text, whether the export must be rebuilt)
    cases = [
        ("a test", "web/e2e/a.spec.ts", "test 2\n", False),
        ("a benchmark", "web/bench/a.bench.mjs", "bench 2\n", False),
        ("a unit test", "web/core/__tests__/a.test.ts", "t 2\n", False),
        ("ignored build output", "web/out/app.html", "<html>\n", False),
        ("installed packages", "web/node_modules/x/index.js", "x\n", False),
        ("a source file", "web/app/page.tsx", "export default 2;\n", True),
        ("the lock file", "web/package-lock.json", '{"a":1}\n', True),
        ("a new, untracked source", "web/core/new.ts", "export {};\n", True),
    ]
    current = base
    for what, name, text, rebuilds in cases:
        write(name, text)
        now = digest()
        if (now != current) != rebuilds:
            failures.append(f"{what}: {'no rebuild' if rebuilds else 'a needless rebuild'}")
        current = now
    os.remove(os.path.join(root, "web/core/new.ts"))
    if digest() == current:
        failures.append("a deleted source: no rebuild")
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("web export inputs: every case as expected")
