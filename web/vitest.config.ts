import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

export default defineConfig({
  resolve: { alias: { "@": fileURLToPath(new URL("./", import.meta.url)) } },
  test: {
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "out/**", ".next/**", "e2e/**"],
    environment: "node",
    testTimeout: 120000,
    hookTimeout: 120000,
    // The growth tests compare timings; in CI one more try keeps a test that
    // only lost a race with a busy machine from failing the run.
    retry: process.env.CI ? 1 : 0,
  },
});
