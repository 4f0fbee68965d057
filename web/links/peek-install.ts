// Joins the link preview to the page: clicked links open in it, and the split
// layout shows its panel. Imported once by the app shell.
import { setLinkPeek } from "@/editor/link-peek";
import { providePeekPanel } from "@/core/peek-slot";
import { PeekPanel } from "./PeekPanel";
import { peekLink, usePeek } from "./peek-state";

setLinkPeek((href, event) => peekLink(href, event));
providePeekPanel({ Panel: PeekPanel, useOpen: () => usePeek() !== null });
