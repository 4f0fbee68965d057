// Loads the app's TypeScript modules in Node for the benchmarks, through one
// Vite server in SSR mode with the app's "@/" alias. Close it when done.
import { createServer } from "vite";
import { fileURLToPath } from "node:url";

const webRoot = fileURLToPath(new URL("..", import.meta.url));

export function moduleServer() {
  return createServer({
    configFile: false,
    root: webRoot,
    logLevel: "error",
    appType: "custom",
    resolve: { alias: { "@": webRoot } },
    server: { middlewareMode: true, hmr: false, watch: null, ws: false },
    optimizeDeps: { noDiscovery: true, include: [] },
  });
}
