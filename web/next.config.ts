import type { NextConfig } from "next";

// The pages ship inside the desktop program and on a static host alike,
// so the build is a plain static export with no server features.
const nextConfig: NextConfig = {
  output: "export",
  images: { unoptimized: true },
  reactStrictMode: true,
  poweredByHeader: false,
  productionBrowserSourceMaps: false,
  // The test command runs the type check as a step of its own over the whole
  // tree (tests included), so the build does not repeat it.
  typescript: { ignoreBuildErrors: true },
  // The site address is chosen when the pages are built; client code (the
  // demo's address bar) reads it too, so it is inlined like a public value.
  env: { APP_URL: process.env.APP_URL ?? "" },
  // Builds run in fresh clones; writing the bundler's cache only costs time.
  experimental: { turbopackFileSystemCacheForBuild: false },
  // The paged-media library's source entry pulls in CommonJS helpers that
  // break once bundled; its self-contained module build works as it stands.
  // The TeX plug-in's require of the math library would bundle its CommonJS
  // build beside the module build the renderer imports: one copy serves both.
  turbopack: {
    resolveAlias: { pagedjs: "./node_modules/pagedjs/dist/paged.esm.js", katex: "./node_modules/katex/dist/katex.mjs" },
  },
};

export default nextConfig;
