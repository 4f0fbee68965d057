// Keeps a draft (a document without a file) in the library while it is
// written: 1500 ms after it comes on screen and after each change of its text,
// every change restarting the wait. The full program starts it once; an
// editor embedded in another page does not.
import { getDocState, hasFile, subscribeDocState } from "@/core/store";
import { syncLibraryEntry } from "./sync";

export const DRAFT_SAVE_DELAY_MS = 1500;

/** Starts the draft autosave; answers the function that stops it. */
export function startDraftAutosave(delay: number = DRAFT_SAVE_DELAY_MS): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let watchedId = "";
  let watchedSource: string | null = null;

  const cancel = () => {
    if (timer != null) clearTimeout(timer);
    timer = null;
  };

  const look = () => {
    const doc = getDocState();
    if (doc.screen !== "doc" || hasFile(doc)) {
      cancel();
      watchedId = "";
      watchedSource = null;
      return;
    }
    if (doc.id === watchedId && doc.source === watchedSource) return;
    watchedId = doc.id;
    watchedSource = doc.source;
    cancel();
    timer = setTimeout(() => {
      timer = null;
      void syncLibraryEntry();
    }, delay);
  };

  const unsubscribe = subscribeDocState(look);
  look();
  return () => {
    unsubscribe();
    cancel();
  };
}
