// The find bar is closed on a document's first frame; its code (with the
// Markdown parser it reads the source with) loads once that frame is
// painted, or at once when find is opened before that.
import { lazyModule } from "@/core/lazy-module";

export const findDock = lazyModule(() => import("./FindDock"));
