// The document screen's code, loaded on demand. A window made for a file
// starts loading it from the first of the page's own modules to run, while
// the rest of the application's code is still being evaluated: its scripts
// are then fetched meanwhile, not after all of it has run.
import { lazyModule } from "@/core/lazy-module";
import { documentExpectedNow, startPath } from "@/core/start-document";
import { startMark } from "@/core/start-marks";
import { screenFacesReady } from "./screen-faces";

// The screen counts as loaded once its faces are too, so its first frame is
// drawn in them (the faces arrive well before the code).
export const documentScreen = lazyModule(() =>
  Promise.all([
    import("./DocumentScreen").then((screen) => (startMark("tq-screen-code"), screen)),
    screenFacesReady().then(() => startMark("tq-faces")),
  ]).then(([screen]) => screen),
);

if (documentExpectedNow()) void documentScreen.load().catch(() => undefined);
else
  void startPath().then((path) => {
    if (typeof path === "string") void documentScreen.load().catch(() => undefined);
  });
