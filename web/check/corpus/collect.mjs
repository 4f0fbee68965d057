// Gathers the real-document corpus: Markdown documentation shipped inside the
// npm packages installed here, written by the packages' authors. Only
// packages under permissive licences are taken; each package's licence text
// is kept in NOTICES.md beside the copies. Run from web/: node check/corpus/collect.mjs
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";

const root = "node_modules";
const target = "check/corpus/docs";
const permissive = /^(MIT|ISC|BSD-2-Clause|BSD-3-Clause|Apache-2\.0|0BSD|CC0-1\.0|Unlicense)$/;
const skipName = /changelog|history|licen[sc]e|security|code_of_conduct|contributing/i;

function packageDirs() {
  const dirs = [];
  for (const entry of fs.readdirSync(root)) {
    if (entry.startsWith(".")) continue;
    const dir = path.join(root, entry);
    if (entry.startsWith("@")) for (const sub of fs.readdirSync(dir)) dirs.push(path.join(dir, sub));
    else dirs.push(dir);
  }
  return dirs.sort();
}

function markdownFiles(dir, depth = 0, out = []) {
  if (depth > 2) return out;
  for (const entry of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => a.name.localeCompare(b.name))) {
    if (entry.name === "node_modules" || entry.name.startsWith(".")) continue;
    const file = path.join(dir, entry.name);
    if (entry.isDirectory()) markdownFiles(file, depth + 1, out);
    else if (/\.md$/i.test(entry.name) && !skipName.test(entry.name)) out.push(file);
  }
  return out;
}

fs.rmSync(target, { recursive: true, force: true });
fs.mkdirSync(target, { recursive: true });
const seen = new Set();
const notices = [];
let count = 0;
for (const dir of packageDirs()) {
  let pkg;
  try {
    pkg = JSON.parse(fs.readFileSync(path.join(dir, "package.json"), "utf8"));
  } catch {
    continue;
  }
  const licence = typeof pkg.license === "string" ? pkg.license : "";
  const licenceFile = fs.readdirSync(dir).find((f) => /^(licen[sc]e|copying)/i.test(f));
  if (!permissive.test(licence) || !licenceFile) continue;
  const taken = [];
  for (const file of markdownFiles(dir)) {
    const text = fs.readFileSync(file, "utf8");
    if (text.length < 300 || text.length > 200_000) continue;
    const hash = crypto.createHash("sha256").update(text).digest("hex");
    if (seen.has(hash)) continue;
    seen.add(hash);
    const rel = path.relative(dir, file);
    const name = `${pkg.name.replace(/^@/, "").replace(/\//g, "__")}--${rel.replace(/[\\/]/g, "__")}`;
    fs.writeFileSync(path.join(target, name), text);
    taken.push(rel);
    count++;
  }
  if (taken.length === 0) continue;
  const licenceText = fs.readFileSync(path.join(dir, licenceFile), "utf8").trim();
  notices.push(`## ${pkg.name} ${pkg.version} (${licence})\n\nFiles: ${taken.join(", ")}\n\n\`\`\`\`text\n${licenceText}\n\`\`\`\`\n`);
}
fs.writeFileSync(
  "check/corpus/NOTICES.md",
  "# Notices of the real-document corpus\n\nThe files in docs/ are copies of documentation shipped in these packages, " +
    "kept unchanged as test data under each package's licence, reproduced below.\n\n" +
    notices.join("\n"),
);
console.log(`${count} documents from ${notices.length} packages`);
