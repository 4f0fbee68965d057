// Adds up the results of the test runners into one closing line.
import fs from "node:fs";
import path from "node:path";

const dir = process.argv[2];
let passed = 0;
let failed = 0;
let skipped = 0;

function read(name) {
  try {
    return fs.readFileSync(path.join(dir, name), "utf8");
  } catch {
    return null;
  }
}

const vitest = read("vitest.json");
if (vitest) {
  const r = JSON.parse(vitest);
  passed += r.numPassedTests ?? 0;
  failed += r.numFailedTests ?? 0;
  skipped += (r.numPendingTests ?? 0) + (r.numTodoTests ?? 0);
}

const ctest = read("ctest.xml");
if (ctest) {
  const m = /<testsuite[^>]*\btests="(\d+)"[^>]*\bfailures="(\d+)"/.exec(ctest);
  const s = /<testsuite[^>]*\bskipped="(\d+)"/.exec(ctest);
  if (m) {
    const sk = s ? Number(s[1]) : 0;
    passed += Number(m[1]) - Number(m[2]) - sk;
    failed += Number(m[2]);
    skipped += sk;
  }
}

const pw = read("playwright.json");
if (pw) {
  const r = JSON.parse(pw);
  // A flaky test failed once and then passed on its retry.
  passed += (r.stats?.expected ?? 0) + (r.stats?.flaky ?? 0);
  failed += r.stats?.unexpected ?? 0;
  if (r.stats?.flaky) console.log(`browser tests: ${r.stats.flaky} passed only on a retry`);
  skipped += r.stats?.skipped ?? 0;
}

console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);
