// The web application's layers, lowest first; each folder imports only the
// ones below it (and itself), and no module reaches itself again through its
// imports, type-only ones included.
//   pure:     render/, menus/ (nothing of ours); check/ (render/)
//   core/     the ground: store, undo, host bridge, files, commands, document actions, library data
//   ui/       the interface kit
//   features: editor/, tables/, pdf/, links/, library/ (each other too, without circles)
//   shell/    composition of the app's screens
//   site/, app/ the pages; e2e/ and bench/ are tools over everything
const FEATURES = "(editor|tables|pdf|links|library)";
const above = (folders) => `^(${folders})/`;
// Tests may reach any layer for their fixtures and cross-checks.
const TESTS = "(^|/)__tests__/|\\.test\\.tsx?$";

module.exports = {
  forbidden: [
    {
      name: "no-circular",
      comment: "Modules never import each other in a circle, not even for types.",
      severity: "error",
      from: {},
      to: { circular: true },
    },
    {
      name: "render-and-menus-stay-pure",
      comment: "Rendering and the menu text know nothing of the app: no store, host, kit, feature or screen.",
      severity: "error",
      from: { path: "^(render|menus)/", pathNot: TESTS },
      to: { path: above(`check|core|ui|${FEATURES}|shell|site|app`) },
    },
    {
      name: "check-stays-pure",
      comment: "The document check reads Markdown only, with the renderer's helpers.",
      severity: "error",
      from: { path: "^check/", pathNot: TESTS },
      to: { path: above(`menus|core|ui|${FEATURES}|shell|site|app`) },
    },
    {
      name: "core-imports-only-pure",
      comment: "The ground knows no control, feature or screen.",
      severity: "error",
      from: { path: "^core/", pathNot: TESTS },
      to: { path: above(`ui|${FEATURES}|shell|site|app`) },
    },
    {
      name: "ui-imports-at-most-core",
      comment: "The interface kit knows the ground at most, never a feature or screen.",
      severity: "error",
      from: { path: "^ui/", pathNot: TESTS },
      to: { path: above(`${FEATURES}|shell|site|app`) },
    },
    {
      name: "features-never-import-the-shell",
      comment: "Editors, tables, PDF, links and library use the ground and the kit, never the app's composition.",
      severity: "error",
      from: { path: `^${FEATURES}/`, pathNot: TESTS },
      to: { path: above("shell|site|app") },
    },
    {
      name: "shell-never-imports-pages",
      severity: "error",
      from: { path: "^shell/", pathNot: TESTS },
      to: { path: above("site|app") },
    },
    {
      name: "site-never-imports-app-routes",
      severity: "error",
      from: { path: "^site/", pathNot: TESTS },
      to: { path: above("app") },
    },
  ],
  options: {
    doNotFollow: { path: "node_modules" },
    exclude: { path: "^(node_modules|out|\\.next|test-results|cache)/" },
    tsConfig: { fileName: "tsconfig.json" },
    // Type-only imports count too: a circle of types is still a circle.
    tsPreCompilationDeps: true,
    enhancedResolveOptions: { extensions: [".ts", ".tsx", ".d.ts", ".js", ".mjs", ".json"] },
  },
};
