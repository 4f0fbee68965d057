import { defineConfig } from "@playwright/test";
import os from "node:os";

const port = Number(process.env.E2E_PORT ?? 4173);

// Debian's Chromium only; nothing here downloads a browser.
export default defineConfig({
  testDir: "./e2e",
  testMatch: "**/*.spec.ts",
  fullyParallel: true,
  // Each worker runs its own Chromium; keep them to half the cores.
  workers: Math.max(1, Math.min(4, Math.floor(os.cpus().length / 2))),
  // One more try in CI, so a test that only lost a race on a busy machine
  // is reported as flaky instead of failing the run.
  retries: process.env.CI ? 1 : 0,
  reporter: [["list"]],
  timeout: 60_000,
  use: {
    baseURL: `http://127.0.0.1:${port}`,
    launchOptions: {
      executablePath: "/usr/bin/chromium",
      args: [
        "--headless",
        "--no-sandbox",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
      ],
    },
  },
  webServer: {
    command: `node e2e/serve.mjs --port ${port}`,
    url: `http://127.0.0.1:${port}/app`,
    reuseExistingServer: false,
  },
});
