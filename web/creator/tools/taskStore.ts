// The quick studio's pending breakdown task per book: kept while the cloud task runs, so closing the
// studio (or the page) and starting again later resumes the same task.
import { defaultStorage, readText, writeText, type StorageLike } from "../../store/localKeys";

export const XHS_TASK_PREFIX = "qm.xhs.task.";

export const xhsTaskKey = (bookId: string) => XHS_TASK_PREFIX + bookId;

export interface XhsTaskStore {
  get(bookId: string): string | null;
  set(bookId: string, taskId: string): void;
  forget(bookId: string): void;
}

/** The stored task ids over a storage (the page's local storage by default); failures read as none. */
export function xhsTaskStore(storage: StorageLike | null = defaultStorage()): XhsTaskStore {
  return {
    get: (bookId) => readText(storage, xhsTaskKey(bookId)) || null,
    set: (bookId, taskId) => writeText(storage, xhsTaskKey(bookId), taskId),
    forget: (bookId) => {
      try {
        storage?.removeItem(xhsTaskKey(bookId));
      } catch {
        // nothing stored stays nothing
      }
    },
  };
}
