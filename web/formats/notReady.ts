// The opener of a format whose loader is not part of this build yet: it fails with a clear message.
import { UnsupportedFormatError, formatNotReady } from "./messages";
import type { BookDocument } from "./types";

export const notReady =
  (key: string) =>
  async (): Promise<BookDocument> => {
    throw new UnsupportedFormatError(key, formatNotReady(key));
  };
