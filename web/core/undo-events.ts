// The events an editor with nothing left in its own history sends up to the
// canvas, which then undoes or redoes in the whole document. Apart from the
// editors' code, so the canvas listens without loading any of it.
export const UNDO_EVENT = "tq-undo";
export const REDO_EVENT = "tq-redo";
export type UndoEventName = typeof UNDO_EVENT | typeof REDO_EVENT;
