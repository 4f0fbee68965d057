// Bundled by files.spec.ts and injected into a served page, so the file and
// library modules run in a real browser without a page of their own.
import * as bridge from "@/core/bridge";
import * as actions from "@/core/actions";
import * as store from "@/core/store";
import * as library from "@/core/library/store";

const harness = { bridge, actions, store, library };
export type FileHarness = typeof harness;

declare global {
  interface Window {
    __fileHarness: FileHarness;
  }
}

window.__fileHarness = harness;
