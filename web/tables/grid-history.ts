/**
 * The grid editor's own undo: whole models on two stacks. Typing in one cell
 * during one visit is one step (grouped by the visit number); every other
 * change is a step of its own.
 */
import type { TableModel } from "@/check/table-model";
import { sameModel } from "./grid-ops";

/** Group key of a change that is never merged with the one before it. */
export const NO_GROUP = -1;

export class ModelHistory {
  private undoStack: TableModel[] = [];
  private redoStack: TableModel[] = [];
  private lastKey = NO_GROUP;

  /** Records that `current` is about to be replaced by a change keyed `key`. */
  record(current: TableModel, key: number = NO_GROUP): void {
    if (key === NO_GROUP || key !== this.lastKey) {
      this.undoStack.push(current);
      this.redoStack = [];
    }
    this.lastKey = key;
  }

  /** The model before `current`, or null when nothing different is left (the document's undo takes over). */
  undo(current: TableModel): TableModel | null {
    return this.step(this.undoStack, this.redoStack, current);
  }

  redo(current: TableModel): TableModel | null {
    return this.step(this.redoStack, this.undoStack, current);
  }

  private step(from: TableModel[], to: TableModel[], current: TableModel): TableModel | null {
    while (from.length) {
      const model = from.pop()!;
      if (sameModel(model, current)) continue;
      to.push(current);
      this.lastKey = NO_GROUP;
      return model;
    }
    return null;
  }
}
