// The opener of a format whose loader is not part of this build yet: it fails with a clear message.
import { UnsupportedFormatError, formatNotReady } from "./messages";
import type { BookDocument } from "./types";

const openers = new WeakSet<object>();

export function notReady(key: string): () => Promise<BookDocument> {
  const open = async (): Promise<BookDocument> => {
    throw new UnsupportedFormatError(key, formatNotReady(key));
  };
  openers.add(open);
  return open;
}

/** True for an opener made by `notReady`. */
export const isNotReady = (open: object): boolean => openers.has(open);
