// Bundles the test harness (entry.tsx) into one script for page.addScriptTag.
import { rolldown } from "rolldown";
import path from "node:path";
import fs from "node:fs";
import os from "node:os";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const web = path.resolve(here, "..", "..");
// One file per process: test workers build in parallel.
export const harnessFile = path.join(os.tmpdir(), "tolvane-harness", `harness-${process.pid}.js`);

let built = null;
export function buildHarness() {
  built ??= build();
  return built;
}

async function build() {
  const bundle = await rolldown({
    input: path.join(here, "entry.tsx"),
    platform: "browser",
    resolve: { alias: { "@": web, mermaid: path.join(here, "mermaid-stub.ts") } },
    transform: { define: { "process.env.NODE_ENV": '"production"' }, jsx: "react-jsx" },
    logLevel: "silent",
  });
  const { output } = await bundle.generate({ format: "iife", codeSplitting: false });
  await bundle.close();
  fs.mkdirSync(path.dirname(harnessFile), { recursive: true });
  fs.writeFileSync(harnessFile, output[0].code);
  return harnessFile;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const file = await buildHarness();
  console.log(file, fs.statSync(file).size);
}
